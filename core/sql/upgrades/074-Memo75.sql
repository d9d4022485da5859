-- An NF-e's money that found no register open waits for the register of the user who issued or
-- closed it, not for the draft's creator's. ID_USUARIO_CAIXA: that user, written with the wait;
-- NULL on every other sale, whose money waits for its own operator (ID_USUARIO).
-- Added once: a second run of the script finds the column and leaves it.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'VENDAS' AND RDB$FIELD_NAME = 'ID_USUARIO_CAIXA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS ADD ID_USUARIO_CAIXA INTEGER';
END;

COMMIT WORK;

-- The sales whose money waits for a register (see 073). ID_USUARIO is the user whose next
-- register opening posts it. An NF-e owes its money to a register only once its sale is closed
-- ('FECHADO'): until then its closing posts it, together with the order's billing, once.
CREATE OR ALTER VIEW VIEW_VENDAS_AGUARDANDO_CAIXA (CODIGO, EMPRESA, ID_USUARIO, ID_CAIXA, NOME_TERMINAL, TIPO_NF,
  EMISSAO, TOTAL_NF, CAIXA_ABERTO) AS
SELECT V.CODIGO, V.EMPRESA, COALESCE(V.ID_USUARIO_CAIXA, V.ID_USUARIO), V.ID_CAIXA, V.NOME_TERMINAL, V.TIPO_NF,
  V.EMISSAO, V.TOTAL_NF,
  IIF(EXISTS (SELECT 1 FROM CAIXA C WHERE C.ID = V.ID_CAIXA AND C.EMPRESA = V.EMPRESA AND C.STATUS = 'ABERTO'),
      'SIM', 'NAO')
FROM VENDAS V
WHERE ((V.TIPO_NF IN ('PDV', 'NFCE') AND COALESCE(V.VALORRECEBIDO, 0) > 0)
    OR (V.TIPO_NF = 'NFE' AND V.STATUS = 'FECHADO' AND COALESCE(V.TOTAL_NF, 0) > 0
        AND EXISTS (SELECT 1 FROM CAD_FORMAPAGTO F WHERE F.CODIGO = V.ID_FORMAPAGTO
                    AND UPPER(TRIM(F.TIPO_PAGAMENTO)) IN ('FPDINHEIRO', 'FPCARTAODEBITO', 'FPCARTAOCREDITO', 'FPCHEQUE'))))
  AND EXISTS (SELECT 1 FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = V.CODIGO)
  AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO);
