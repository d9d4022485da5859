-- An NF-e the authority may hold, and the money of one it authorised.
-- NFE_CHAVE_NAO_USADA: the key written ahead of a send that got no answer, once the authority
-- said, while the sale's turn was held (NFE_ENVIO_EM_CURSO), that it holds nothing under it
-- (217): the draft may be changed again. A draft whose key is written ahead and is not this one
-- is read-only until the authority is asked. A new send of the key clears it.
-- PAGTO_AGUARDA_USUARIO: an authorised NF-e whose payment found no open register of the user who
-- issued it: that user's next register opening posts it, once, and clears it.
-- Added once: a second run of the script finds the columns and leaves them.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'VENDAS' AND RDB$FIELD_NAME = 'NFE_CHAVE_NAO_USADA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS ADD NFE_CHAVE_NAO_USADA VARCHAR(44)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'VENDAS' AND RDB$FIELD_NAME = 'PAGTO_AGUARDA_USUARIO')) THEN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS ADD PAGTO_AGUARDA_USUARIO INTEGER';
END;
COMMIT WORK;
CREATE INDEX IDX_VENDAS_PAGTO_AGUARDA ON VENDAS (PAGTO_AGUARDA_USUARIO);
