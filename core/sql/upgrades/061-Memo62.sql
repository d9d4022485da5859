-- A draft the authority may hold. NFE_CHAVE_NAO_USADA: the key written ahead of a send that got
-- no answer, once the authority said, while the sale's turn was held (NFE_ENVIO_EM_CURSO), that it
-- holds nothing under it (217): the draft may be changed again. A draft whose key is written ahead
-- and is not this one is read-only until the authority is asked. A new send of the key clears it.
-- Added once: a second run of the script finds the column and leaves it.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'VENDAS' AND RDB$FIELD_NAME = 'NFE_CHAVE_NAO_USADA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS ADD NFE_CHAVE_NAO_USADA VARCHAR(44)';
END;
