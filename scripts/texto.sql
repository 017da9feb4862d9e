-- The text of the attached files, for "También en el contenido": one row per
-- entry of `documentos`, kept by the triggers below whoever changes the
-- entry (this program, a copy on Windows, an SQL console), and filled by
-- any running copy of the program, or `dossava --indexar`.
-- Run it as the catalogue's administrator, in the catalogue's database:
--   sudo mariadb dossava < scripts/texto.sql
-- Running it again changes nothing but the three triggers, which it
-- replaces with these; other triggers on `documentos` are left alone.

-- Words such as "the", "about" or "com" are words too: no stopword list.
-- The setting is taken when the index is made.
SET SESSION innodb_ft_enable_stopword = OFF;

CREATE TABLE IF NOT EXISTS documentos_texto (
  -- The entry: `documentos`.`codigo`.
  codigo BIGINT NOT NULL PRIMARY KEY,
  -- pendiente: to be read; indexado: `texto` holds the text; sin_texto:
  -- the file's type has none (`detalle` says which); sin_fichero: the
  -- entry has no file; falta_ocr: an image or a PDF without text, for a
  -- copy with OCR=sí; fallido: the extractor failed (`detalle` says how).
  estado ENUM('pendiente', 'indexado', 'sin_texto', 'sin_fichero', 'falta_ocr', 'fallido')
    NOT NULL DEFAULT 'pendiente',
  -- Counts the entry's file changes: text read from an older file is not stored.
  version BIGINT UNSIGNED NOT NULL DEFAULT 0,
  -- The copy reading the file, and until when the others leave it to it.
  reclamado_por VARCHAR(64) NULL,
  reclamado_hasta DATETIME NULL,
  detalle VARCHAR(255) NULL,
  texto MEDIUMTEXT NULL,
  KEY estado (estado, codigo),
  FULLTEXT KEY texto (texto)
) ENGINE = InnoDB CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

-- Entries stored before this script ran.
INSERT IGNORE INTO documentos_texto (codigo) SELECT codigo FROM documentos;

-- Each trigger keeps its own statements' errors to itself: a failure here
-- (the table dropped, a lock wait) never makes a change of `documentos`
-- fail; the indexer finds entries without a row when it starts.
DELIMITER ;;

CREATE OR REPLACE TRIGGER documentos_texto_alta AFTER INSERT ON documentos FOR EACH ROW
BEGIN
  DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END;
  INSERT INTO documentos_texto (codigo, estado)
    VALUES (NEW.codigo, IF(NEW.ficherocontenido IS NULL, 'sin_fichero', 'pendiente'))
    ON DUPLICATE KEY UPDATE estado = VALUES(estado), version = version + 1, texto = NULL, detalle = NULL,
      reclamado_por = NULL, reclamado_hasta = NULL;
END;;

CREATE OR REPLACE TRIGGER documentos_texto_cambio AFTER UPDATE ON documentos FOR EACH ROW
BEGIN
  DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END;
  IF NOT (NEW.codigo <=> OLD.codigo) THEN
    DELETE FROM documentos_texto WHERE codigo = OLD.codigo;
  END IF;
  IF NOT (NEW.codigo <=> OLD.codigo) OR NOT (NEW.ficherocontenido <=> OLD.ficherocontenido) THEN
    INSERT INTO documentos_texto (codigo, estado)
      VALUES (NEW.codigo, IF(NEW.ficherocontenido IS NULL, 'sin_fichero', 'pendiente'))
      ON DUPLICATE KEY UPDATE estado = VALUES(estado), version = version + 1, texto = NULL, detalle = NULL,
        reclamado_por = NULL, reclamado_hasta = NULL;
  END IF;
END;;

CREATE OR REPLACE TRIGGER documentos_texto_baja AFTER DELETE ON documentos FOR EACH ROW
BEGIN
  DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END;
  DELETE FROM documentos_texto WHERE codigo = OLD.codigo;
END;;

DELIMITER ;
