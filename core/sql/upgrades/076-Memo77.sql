-- A denial's protocol is never an authorisation of use. NFE_PROTOCOLOUSO holds the protocol of an
-- authorised NF-e or NFC-e alone (the DANFE prints it as the protocol of authorisation of use);
-- the protocol of a denial (110, 301, 302) is kept in NFE_PROTOCOLO_DENEGACAO. Whether a row is a
-- document that may be printed or mailed is read from its state, never from a stored protocol.
-- Added once: a second run of the script finds the column and leaves it.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'VENDAS' AND RDB$FIELD_NAME = 'NFE_PROTOCOLO_DENEGACAO')) THEN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS ADD NFE_PROTOCOLO_DENEGACAO FCODIGO';
END;
COMMIT WORK;

-- The denials an older version stored where an authorisation's protocol goes (the key query that
-- learnt a denial after a lost answer, the NFC-e lists' situation) move to their own column. A
-- second run finds nothing left to move.
UPDATE VENDAS SET NFE_PROTOCOLO_DENEGACAO = NFE_PROTOCOLOUSO, NFE_PROTOCOLOUSO = NULL
WHERE (TRIM(NFE_SITUACAOCODIGO) IN ('110', '301', '302') OR TRIM(STATUS) = 'DENEGADO')
  AND TRIM(COALESCE(NFE_PROTOCOLOUSO, '')) <> '';
