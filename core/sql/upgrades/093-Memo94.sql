-- An NF-e's money is what its document says. A return or an adjustment (FINALIDADE '3', '2')
-- says "no payment" (tPag 90): its closing posts nothing into a register, so it never waits for
-- one either, whatever payment form its draft named. Every other row reads as before (073, 074,
-- 080). Rows an older version closed stay as they are: a return whose money a register took
-- keeps its movement (and so was never listed). A second run changes nothing.
CREATE OR ALTER VIEW VIEW_VENDAS_AGUARDANDO_CAIXA (CODIGO, EMPRESA, ID_USUARIO, ID_CAIXA, NOME_TERMINAL, TIPO_NF,
  EMISSAO, TOTAL_NF, CAIXA_ABERTO) AS
SELECT V.CODIGO, V.EMPRESA, COALESCE(V.ID_USUARIO_CAIXA, V.ID_USUARIO), V.ID_CAIXA, V.NOME_TERMINAL, V.TIPO_NF,
  V.EMISSAO, V.TOTAL_NF,
  IIF(EXISTS (SELECT 1 FROM CAIXA C WHERE C.ID = V.ID_CAIXA AND C.EMPRESA = V.EMPRESA AND C.STATUS = 'ABERTO'),
      'SIM', 'NAO')
FROM VENDAS V
JOIN VIEW_VENDAS_SITUACAO S ON S.CODIGO = V.CODIGO
WHERE V.OPERACAO = 'SAIDA' AND S.AGUARDA_CAIXA = 'SIM'
  AND ((V.TIPO_NF IN ('PDV', 'NFCE') AND COALESCE(V.VALORRECEBIDO, 0) > 0)
    OR (V.TIPO_NF = 'NFE' AND COALESCE(V.TOTAL_NF, 0) > 0
        AND TRIM(COALESCE(V.FINALIDADE, '')) NOT IN ('2', '3')
        AND EXISTS (SELECT 1 FROM CAD_FORMAPAGTO F WHERE F.CODIGO = V.ID_FORMAPAGTO
                    AND UPPER(TRIM(F.TIPO_PAGAMENTO)) IN ('FPDINHEIRO', 'FPCARTAODEBITO', 'FPCARTAOCREDITO', 'FPCHEQUE'))))
  AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO);

COMMIT WORK;
