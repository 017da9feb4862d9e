-- The one table of the catalogue, and its one definition: scripts/run creates
-- it for its private server and the tests for each of their databases; the
-- program never creates it.
CREATE TABLE IF NOT EXISTS documentos (
  codigo BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ficherodescripcion VARCHAR(255),
  ficherorutafisica VARCHAR(255),
  ficherocontenido LONGBLOB,
  fechaalta DATETIME,
  observacion TEXT
) CHARACTER SET utf8mb4;
