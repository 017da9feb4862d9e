-- The one table of the catalogue. Only scripts/run creates it (the program
-- never does); tests that need it load this same file.
CREATE TABLE IF NOT EXISTS documentos (
  codigo BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ficherodescripcion VARCHAR(255),
  ficherorutafisica VARCHAR(255),
  ficherocontenido LONGBLOB,
  fechaalta DATETIME,
  observacion TEXT
) CHARACTER SET utf8mb4;
