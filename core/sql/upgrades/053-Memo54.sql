-- Every figure counts by the one rule of which sales count (VIEW_VENDAS_VIGENTES), and the sales
-- an older version marked otherwise are brought to the marks the program writes now.
--
-- The first form of SPNFE_PROCESSAR closed an NF-e with STATUS 'SIM' (its order too) and reopened
-- it with 'NAO'; the NFC-e lists of that time marked a resent NFC-e 'SIM' as well. A row so marked
-- and still an outgoing sale (a cancelled one already reads as cancelled) is, as the program
-- writes it now:
-- - an NF-e closed: 'FECHADO';
-- - an NFC-e the authority authorised (100, or 150 when late): 'TRANSMITIDO', sent ('SIM');
-- - an NF-e reopened ('NAO'): 'ABERTO'.
-- Any other 'SIM' or 'NAO' row is left as it is. A second run finds nothing to change.
UPDATE VENDAS SET STATUS = 'FECHADO'
 WHERE STATUS = 'SIM' AND TIPO_NF = 'NFE' AND OPERACAO = 'SAIDA';
UPDATE VENDAS SET STATUS = 'TRANSMITIDO', NFE_TRANSMITIDO = 'SIM'
 WHERE STATUS = 'SIM' AND TIPO_NF = 'NFCE' AND OPERACAO = 'SAIDA' AND NFE_SITUACAOCODIGO IN ('100', '150');
UPDATE VENDAS SET STATUS = 'ABERTO'
 WHERE STATUS = 'NAO' AND TIPO_NF = 'NFE' AND OPERACAO = 'SAIDA';

-- Their orders, as SPNFE_PROCESSAR writes them now: billed ('SIM' to 'FATURADO'), reopened ('NAO'
-- to 'ABERTO').
UPDATE PEDIDOS SET STATUS = 'FATURADO' WHERE STATUS = 'SIM';
UPDATE PEDIDOS SET STATUS = 'ABERTO' WHERE STATUS = 'NAO';

-- The purchases that count, in one place for the income statement, the charts and the
-- dashboard: a purchase counts once posted (its stock and payables written), by its invoice date.
CREATE OR ALTER VIEW VIEW_COMPRAS_LANCADAS (CODIGO, EMPRESA, DATA, ID_PLANO_CONTAS, TOTAL_NF) AS
SELECT C.CODIGO, C.EMPRESA, CAST(C.DATA AS DATE), C.ID_PLANO_CONTAS, C.TOTAL_NF
FROM COMPRAS C
WHERE C.ATUALIZADO = 'SIM';

COMMIT WORK;

-- The money of the income statement (see 044): the purchases are the posted ones above.
CREATE OR ALTER VIEW VIEW_DRE_LANCAMENTOS (EMPRESA, CONTA, DATA, VALOR) AS
SELECT V.EMPRESA, V.ID_PLANO_CONTAS, V.EMISSAO, COALESCE(V.TOTAL_NF, 0) FROM VIEW_VENDAS_VIGENTES V
UNION ALL
SELECT C.EMPRESA, C.ID_PLANO_CONTAS, C.DATA, COALESCE(C.TOTAL_NF, 0) FROM VIEW_COMPRAS_LANCADAS C
UNION ALL
SELECT R.EMPRESA, R.ID_PLANO_CONTA, R.DATA_PAGTO, COALESCE(R.VALOR_PAGO, 0) FROM FIN_CTARECEBER R
 WHERE R.QUITADO = 'SIM' AND COALESCE(R.IDVENDA, 0) = 0
UNION ALL
SELECT F.EMPRESA, F.ID_PLANO_CONTA, F.DATA_PAGTO, COALESCE(F.VALOR_PAGO, 0) FROM FIN_CTAPAGAR F
 WHERE F.QUITADO = 'SIM' AND COALESCE(F.IDCOMPRA, 0) = 0;

-- The items a customer bought (the receivables window's product history): the items of the
-- sales in force that the sale still holds, with the sale's customer and date.
CREATE OR ALTER VIEW VIEW_VENDAITEM AS
SELECT
  V.EMPRESA,
  V.CODIGO AS CODIGO_VENDA,
  I.ITEM,
  V.ID_CLIENTE AS CODIGO_CLIENTE,
  V.EMISSAO AS DATA_VENDA,
  V.NUMERO_NOTAFISCAL AS NOTAFISCAL,
  I.ID_PRODUTO AS CODIGO_PRODUTO,
  I.REFERENCIA_PRODUTO AS PRODUTO_REFERENCIA,
  I.DESCRICAO AS PRODUTO_DESCRICAO,
  I.UND AS UNIDADE,
  I.QUANTIDADE,
  I.VLR_UNIT AS VALOR_UNITARIO,
  I.VLR_DESCONTO AS VALOR_DESCONTO,
  I.VLR_TOTAL AS VALOR_TOTAL_ITEM
FROM VENDAS V
JOIN VENDAS_ITENS I ON I.CODIGO = V.CODIGO
WHERE I.STATUS IS DISTINCT FROM 'C'
  AND EXISTS (SELECT 1 FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = V.CODIGO);
