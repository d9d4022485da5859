-- One product per reference in a company, from now on.
--
-- CAD_PRODUTOS.REFERENCIA_UNICA: the product's company and reference ("1|CAFE"; NULL for an empty
-- reference) under the unique key UNQ_CAD_PRODUTOS_REFERENCIA, one column so that the NULLs of
-- older shared references never meet each other in it, so two terminals saving one new
-- reference at once end with one product. A reference older versions let two products of a
-- company share keeps NULL there on both: those rows are never changed here, either saves as it
-- is while its reference stays as stored, and each sells as the product found (its id). The
-- company is COALESCE(EMPRESA, 0) and the reference TRIM(REFERENCIA) in the back-fill, the key and
-- the trigger alike. The trigger below fills the column; a reference typed into a product refuses
-- one another product of the company already holds, an older shared one included.
-- Added once: a second run finds the column and the index and leaves them.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'CAD_PRODUTOS' AND RDB$FIELD_NAME = 'REFERENCIA_UNICA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE CAD_PRODUTOS ADD REFERENCIA_UNICA VARCHAR(80) CHARACTER SET UTF8';
END;

COMMIT WORK;

UPDATE CAD_PRODUTOS P SET P.REFERENCIA_UNICA = COALESCE(P.EMPRESA, 0) || '|' || TRIM(P.REFERENCIA)
 WHERE P.REFERENCIA_UNICA IS NULL AND NULLIF(TRIM(P.REFERENCIA), '') IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM CAD_PRODUTOS O WHERE COALESCE(O.EMPRESA, 0) = COALESCE(P.EMPRESA, 0)
                   AND TRIM(O.REFERENCIA) = TRIM(P.REFERENCIA) AND O.CODIGO <> P.CODIGO);

COMMIT WORK;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_CAD_PRODUTOS_REFERENCIA')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_CAD_PRODUTOS_REFERENCIA ON CAD_PRODUTOS (REFERENCIA_UNICA)';
END;

COMMIT WORK;

-- A product's reference under the unique key: set when it is written or typed anew (another
-- product of the company holding it, an older shared one included, refuses it by name); a save
-- that leaves the reference as it was keeps the key it had (NULL for an older shared one).
RECREATE TRIGGER CAD_PRODUTOS_REFERENCIA_UNICA FOR CAD_PRODUTOS
ACTIVE BEFORE INSERT OR UPDATE POSITION 20
AS
DECLARE VARIABLE OUTRO INTEGER;
DECLARE VARIABLE DESCRICAO VARCHAR(200);
DECLARE VARIABLE DIGITADA VARCHAR(60);
BEGIN
  IF (UPDATING AND NEW.REFERENCIA IS NOT DISTINCT FROM OLD.REFERENCIA
      AND COALESCE(NEW.EMPRESA, 0) = COALESCE(OLD.EMPRESA, 0)) THEN
  BEGIN
    NEW.REFERENCIA_UNICA = OLD.REFERENCIA_UNICA;
    EXIT;
  END
  DIGITADA = NULLIF(TRIM(NEW.REFERENCIA), '');
  NEW.REFERENCIA_UNICA = COALESCE(NEW.EMPRESA, 0) || '|' || DIGITADA;
  IF (DIGITADA IS NULL) THEN
    EXIT;
  OUTRO = NULL;
  SELECT FIRST 1 O.CODIGO, LEFT(TRIM(COALESCE(O.DESCRICAO, '')), 200) FROM CAD_PRODUTOS O
   WHERE TRIM(O.REFERENCIA) = :DIGITADA AND COALESCE(O.EMPRESA, 0) = COALESCE(NEW.EMPRESA, 0)
     AND O.CODIGO IS DISTINCT FROM NEW.CODIGO
   ORDER BY O.CODIGO
    INTO :OUTRO, :DESCRICAO;
  IF (OUTRO IS NOT NULL) THEN
    EXCEPTION ZAVO_ERRO 'A referência ' || DIGITADA || ' já é do produto ' || OUTRO || ' ('
      || DESCRICAO || ') desta empresa: informe outra referência.';
END;
