-- The history of `documentos`: every insert, change and delete, whoever makes
-- it (this program, a copy of it on Windows, a SQL console), kept by the
-- server in `documentos_historial` by four triggers. Run it as an
-- administrator in the catalogue's database, with the mariadb client (the
-- change trigger is a compound statement, so the script sets its own
-- DELIMITER, as the client reads it):
--
--   sudo mariadb dossava < scripts/historial.sql
--
-- Running it again is safe, also on a catalogue whose history holds rows: the
-- table is made only when missing and the triggers are replaced in place. It
-- touches no other trigger of `documentos`.
--
-- One row per change: the entry's key, the kind of change, when (server time,
-- microseconds), who (the login, and the desktop user the program names in
-- @dossava_autor), which columns changed and the values they held before. A
-- file's bytes are kept only when the file changed or the entry was deleted.

-- The triggers keep the SQL mode they were made under. Without strict mode a
-- value the history could not hold would be cut with a warning rather than
-- make the user's own change fail; the value columns copy the types of
-- `documentos`, so none is cut.
SET @dossava_modo_anterior = @@SESSION.sql_mode;
SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

-- The value columns take the types of `documentos` itself, character set
-- included, so a copy is always exact: a catalogue made by the Windows
-- program (latin1, remarks in a BLOB) keeps its bytes as they are.
SET @dossava_columnas = (
  SELECT COUNT(*) FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'documentos'
    AND LOWER(COLUMN_NAME) IN ('codigo', 'ficherodescripcion', 'ficherorutafisica', 'fechaalta', 'observacion',
                               'ficherocontenido'));
SET @dossava_tipo_codigo = (
  SELECT COLUMN_TYPE FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'documentos' AND LOWER(COLUMN_NAME) = 'codigo');
SET @dossava_valores = (
  SELECT GROUP_CONCAT(CONCAT(LOWER(COLUMN_NAME), ' ', COLUMN_TYPE,
                             IF(CHARACTER_SET_NAME IS NULL, '',
                                CONCAT(' CHARACTER SET ', CHARACTER_SET_NAME, ' COLLATE ', COLLATION_NAME)),
                             ' NULL,')
                      ORDER BY ORDINAL_POSITION SEPARATOR ' ')
  FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'documentos'
    AND LOWER(COLUMN_NAME) IN ('ficherodescripcion', 'ficherorutafisica', 'fechaalta', 'observacion',
                               'ficherocontenido'));
SET @dossava_crear = IF(
  @dossava_columnas <> 6,
  CONCAT('SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = ''historial.sql: ', DATABASE(),
         '.documentos no existe o le falta alguna de las columnas codigo, ficherodescripcion, ',
         'ficherorutafisica, fechaalta, observacion y ficherocontenido'''),
  CONCAT(
    'CREATE TABLE IF NOT EXISTS documentos_historial (',
    ' id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,',
    ' codigo ', @dossava_tipo_codigo, ' NOT NULL,',
    ' cambio ENUM(''alta'', ''cambio'', ''baja'') NOT NULL,',
    ' momento DATETIME(6) NOT NULL,',
    ' usuario VARCHAR(384) NOT NULL,',
    ' autor VARCHAR(255) NULL,',
    ' campos SET(''codigo'', ''ficherodescripcion'', ''ficherorutafisica'', ''fechaalta'', ''observacion'',',
    ' ''ficherocontenido'') NULL,',
    ' fichero ENUM(''nuevo'', ''sustituido'', ''eliminado'') NULL,',
    ' tamano_fichero BIGINT UNSIGNED NULL,',
    ' origen BIGINT UNSIGNED NULL,',
    ' codigo_anterior ', @dossava_tipo_codigo, ' NULL, ',
    @dossava_valores,
    ' KEY documentos_historial_codigo (codigo),',
    ' KEY documentos_historial_cambio (cambio),',
    ' KEY documentos_historial_origen (origen),',
    ' KEY documentos_historial_momento (momento)',
    ') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4'));
PREPARE dossava_crear FROM @dossava_crear;
EXECUTE dossava_crear;
DEALLOCATE PREPARE dossava_crear;

CREATE OR REPLACE TRIGGER documentos_historial_alta AFTER INSERT ON documentos FOR EACH ROW
  INSERT INTO documentos_historial (codigo, cambio, momento, usuario, autor, origen)
  VALUES (NEW.codigo, 'alta', NOW(6), USER(), LEFT(@dossava_autor, 255), @dossava_recupera);

-- The program names the deleted entry it puts back in @dossava_recupera, in
-- the statement that does it; no later insert of the session may take it up.
CREATE OR REPLACE TRIGGER documentos_historial_alta_fin AFTER INSERT ON documentos FOR EACH ROW
  FOLLOWS documentos_historial_alta
  SET @dossava_recupera = NULL;

-- Compared as bytes: a collation would take "accion" for "Acción", or "a" for
-- "a ", and lose the old value. MariaDB runs AFTER UPDATE triggers also for
-- rows the statement left as they were: those leave no row. The changed
-- columns are worked out once, into a variable: as a derived row of an
-- INSERT … SELECT they cost a temporary table per change, and the server
-- pushed the WHERE down into it and compared every column, a 48 MiB file's
-- bytes included, a second time.
DELIMITER ;;
CREATE OR REPLACE TRIGGER documentos_historial_cambio AFTER UPDATE ON documentos FOR EACH ROW
BEGIN
  DECLARE cambiados VARCHAR(100) DEFAULT CONCAT_WS(',',
    IF(BINARY OLD.codigo <=> BINARY NEW.codigo, NULL, 'codigo'),
    IF(BINARY OLD.ficherodescripcion <=> BINARY NEW.ficherodescripcion, NULL, 'ficherodescripcion'),
    IF(BINARY OLD.ficherorutafisica <=> BINARY NEW.ficherorutafisica, NULL, 'ficherorutafisica'),
    IF(OLD.fechaalta <=> NEW.fechaalta, NULL, 'fechaalta'),
    IF(BINARY OLD.observacion <=> BINARY NEW.observacion, NULL, 'observacion'),
    IF(BINARY OLD.ficherocontenido <=> BINARY NEW.ficherocontenido
         OR (COALESCE(OCTET_LENGTH(OLD.ficherocontenido), 0) = 0
             AND COALESCE(OCTET_LENGTH(NEW.ficherocontenido), 0) = 0), NULL, 'ficherocontenido'));
  IF cambiados <> '' THEN
    INSERT INTO documentos_historial (codigo, cambio, momento, usuario, autor, campos, fichero, tamano_fichero,
                                      codigo_anterior, ficherodescripcion, ficherorutafisica, fechaalta, observacion,
                                      ficherocontenido)
    VALUES (NEW.codigo, 'cambio', NOW(6), USER(), LEFT(@dossava_autor, 255), cambiados,
            IF(FIND_IN_SET('ficherocontenido', cambiados),
               IF(COALESCE(OCTET_LENGTH(OLD.ficherocontenido), 0) = 0, 'nuevo',
                  IF(COALESCE(OCTET_LENGTH(NEW.ficherocontenido), 0) = 0, 'eliminado', 'sustituido')), NULL),
            IF(FIND_IN_SET('ficherocontenido', cambiados), OCTET_LENGTH(OLD.ficherocontenido), NULL),
            IF(FIND_IN_SET('codigo', cambiados), OLD.codigo, NULL),
            IF(FIND_IN_SET('ficherodescripcion', cambiados), OLD.ficherodescripcion, NULL),
            IF(FIND_IN_SET('ficherorutafisica', cambiados), OLD.ficherorutafisica, NULL),
            IF(FIND_IN_SET('fechaalta', cambiados), OLD.fechaalta, NULL),
            IF(FIND_IN_SET('observacion', cambiados), OLD.observacion, NULL),
            IF(FIND_IN_SET('ficherocontenido', cambiados), OLD.ficherocontenido, NULL));
  END IF;
END;;
DELIMITER ;

CREATE OR REPLACE TRIGGER documentos_historial_baja AFTER DELETE ON documentos FOR EACH ROW
  INSERT INTO documentos_historial (codigo, cambio, momento, usuario, autor, tamano_fichero, ficherodescripcion,
                                    ficherorutafisica, fechaalta, observacion, ficherocontenido)
  VALUES (OLD.codigo, 'baja', NOW(6), USER(), LEFT(@dossava_autor, 255), OCTET_LENGTH(OLD.ficherocontenido),
          OLD.ficherodescripcion, OLD.ficherorutafisica, OLD.fechaalta, OLD.observacion, OLD.ficherocontenido);

SET SESSION sql_mode = @dossava_modo_anterior;
