-- Whether the company fills the groups of the consumption-tax reform (IBS, CBS, IS).
-- This kind of script ends a statement at every line ending in a semicolon, so the
-- block's one inner statement shares its line with the closing END.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'CONFIG_EMPRESAS' AND RDB$FIELD_NAME = 'GERA_REFORMA_TRIBUTARIA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE CONFIG_EMPRESAS ADD GERA_REFORMA_TRIBUTARIA FBOOLEAN DEFAULT ''NAO'''; END;
