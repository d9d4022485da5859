-- The batch document of card settlements.
-- This kind of script ends a statement at every line ending in a semicolon, so the
-- block's one inner statement shares its line with the closing END.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'FIN_CARTAO' AND RDB$FIELD_NAME = 'LOTE_DOCUMENTO')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FIN_CARTAO ADD LOTE_DOCUMENTO VARCHAR(50)'; END;
