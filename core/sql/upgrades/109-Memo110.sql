-- The company's Simples Nacional credit rate (LC 123/2006, art. 23): the per cent of an item's
-- value that a buyer may take as ICMS credit, declared on the items of CSOSN 101 and 201. Empty
-- until the owner types it in the company settings; such an item is refused while it is empty.
EXECUTE BLOCK AS BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CONFIG_EMPRESAS'
                  AND RDB$FIELD_NAME = 'ALIQ_CREDITO_SN')) THEN
    EXECUTE STATEMENT 'ALTER TABLE CONFIG_EMPRESAS ADD ALIQ_CREDITO_SN NUMERIC(9,4)';
END;

COMMIT WORK;
