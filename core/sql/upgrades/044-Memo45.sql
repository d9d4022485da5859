-- Which sales count, in one place for every figure that adds sales up: the dashboard, the
-- statements, the income statement, the cash book and the counter's cash summary read these
-- views and nothing else decides it.
--
-- A sale in force is a sale concluded in one of the states the program writes when it concludes
-- one, and still an outgoing sale (a cancellation by any path sets OPERACAO 'CANCELADO'):
-- - a non-fiscal sale concluded at the counter: 'FATURADO' with nothing sent ('NAO'),
-- - an NFC-e (or NF-e) the authority authorised: 'TRANSMITIDO' and sent ('SIM'),
-- - an NFC-e issued in contingency and not sent yet: 'CONTIGENCIA' and 'OFFLINE',
-- - an NF-e the wizard issued (authorised or in contingency): 'FECHADO', closed by SPNFE_PROCESSAR.
-- Every other state is no sale: open at a counter, an NF-e draft, a denied or rejected document,
-- a cancelled one, or any state a later version adds before it says where it belongs.
-- The views carry only the columns the figures read.
CREATE OR ALTER VIEW VIEW_VENDAS_VIGENTES (CODIGO, EMPRESA, EMISSAO, TIPO_NF, CUPOM, ID_CAIXA, ID_USUARIO,
  ID_PLANO_CONTAS, TOTAL_NF, VLR_DESCONTO, VLR_CUSTO_PRODUTO) AS
SELECT V.CODIGO, V.EMPRESA, V.EMISSAO, V.TIPO_NF, V.CUPOM, V.ID_CAIXA, V.ID_USUARIO, V.ID_PLANO_CONTAS, V.TOTAL_NF,
  V.VLR_DESCONTO, V.VLR_CUSTO_PRODUTO
FROM VENDAS V
WHERE V.OPERACAO = 'SAIDA'
  AND ((V.STATUS = 'FATURADO' AND V.NFE_TRANSMITIDO = 'NAO')
    OR (V.STATUS = 'TRANSMITIDO' AND V.NFE_TRANSMITIDO = 'SIM')
    OR (V.STATUS = 'CONTIGENCIA' AND V.NFE_TRANSMITIDO = 'OFFLINE')
    OR (V.STATUS = 'FECHADO' AND V.TIPO_NF = 'NFE'));

-- The views below read the one above, which Firebird knows only once it is committed.
COMMIT WORK;

-- A cancelled sale, by whichever path: every cancellation writes both marks, and the older
-- ones that wrote one of them read here as well.
CREATE OR ALTER VIEW VIEW_VENDAS_CANCELADAS (CODIGO, EMPRESA, EMISSAO, TIPO_NF, CUPOM, ID_CAIXA, ID_USUARIO,
  ID_PLANO_CONTAS, TOTAL_NF, VLR_DESCONTO, VLR_CUSTO_PRODUTO) AS
SELECT V.CODIGO, V.EMPRESA, V.EMISSAO, V.TIPO_NF, V.CUPOM, V.ID_CAIXA, V.ID_USUARIO, V.ID_PLANO_CONTAS, V.TOTAL_NF,
  V.VLR_DESCONTO, V.VLR_CUSTO_PRODUTO
FROM VENDAS V
WHERE V.OPERACAO = 'CANCELADO' OR V.STATUS = 'CANCELADO';

-- The items of the sales in force that the sale still holds (an item removed at the counter
-- stays as a row marked 'C' and is no part of the sale). The sales are read first, by the
-- readers' company and date or register (the outer join keeps that order), and each is asked of
-- the definition above by its key: that keeps a grouping of many items as fast as it was.
CREATE OR ALTER VIEW VIEW_VENDAS_ITENS_VIGENTES (CODIGO, ITEM, EMPRESA, EMISSAO, TIPO_NF, CUPOM, ID_CAIXA,
  ID_USUARIO, ID_PRODUTO, QUANTIDADE, VLR_TOTAL, ICMS, VLR_ICMS) AS
SELECT I.CODIGO, I.ITEM, V.EMPRESA, V.EMISSAO, V.TIPO_NF, V.CUPOM, V.ID_CAIXA, V.ID_USUARIO, I.ID_PRODUTO,
  I.QUANTIDADE, I.VLR_TOTAL, I.ICMS, I.VLR_ICMS
FROM VENDAS V
LEFT JOIN VENDAS_ITENS I ON I.CODIGO = V.CODIGO
WHERE I.CODIGO IS NOT NULL AND I.STATUS IS DISTINCT FROM 'C'
  AND EXISTS (SELECT 1 FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = V.CODIGO);

-- The money of the income statement, each amount once, on the date its line names, by company
-- and chart-of-accounts entry: sales in force by their issue date; purchases by their invoice
-- date at the invoice's total; receivables not born from a sale and payables not born from a
-- purchase (those are the sale or the purchase again) by the amount paid of the settled
-- titles, on their payment date. SP_DRE sums it per line, the statements window per entry.
CREATE OR ALTER VIEW VIEW_DRE_LANCAMENTOS (EMPRESA, CONTA, DATA, VALOR) AS
SELECT V.EMPRESA, V.ID_PLANO_CONTAS, V.EMISSAO, COALESCE(V.TOTAL_NF, 0) FROM VIEW_VENDAS_VIGENTES V
UNION ALL
SELECT C.EMPRESA, C.ID_PLANO_CONTAS, CAST(C.DATA AS DATE), COALESCE(C.TOTAL_NF, 0) FROM COMPRAS C
UNION ALL
SELECT R.EMPRESA, R.ID_PLANO_CONTA, R.DATA_PAGTO, COALESCE(R.VALOR_PAGO, 0) FROM FIN_CTARECEBER R
 WHERE R.QUITADO = 'SIM' AND COALESCE(R.IDVENDA, 0) = 0
UNION ALL
SELECT F.EMPRESA, F.ID_PLANO_CONTA, F.DATA_PAGTO, COALESCE(F.VALOR_PAGO, 0) FROM FIN_CTAPAGAR F
 WHERE F.QUITADO = 'SIM' AND COALESCE(F.IDCOMPRA, 0) = 0;

COMMIT WORK;

-- Income statement of a period for company EMPRESA (every company when it is NULL), one row
-- per active line of ESTRUTURA_DRE in CODIGO order: a line's value is the money of
-- VIEW_DRE_LANCAMENTOS on its chart-of-accounts entries (PLANO_CONTAS_DETALHES.ID_DRE).
-- 'SOMA' lines add, 'SUBTRAI' lines subtract (shown negative), 'TOTALIZADOR' lines show the
-- running result of the lines above.
CREATE OR ALTER PROCEDURE SP_DRE (
  DATAINICIO DATE,
  DATAFIM DATE,
  EMPRESA INTEGER = NULL)
RETURNS (
  CODIGO INTEGER,
  DESCRICAO VARCHAR(200),
  VALOR NUMERIC(18,2))
AS
DECLARE VARIABLE OPERACAO VARCHAR(60);
DECLARE VARIABLE ACUMULADO NUMERIC(18,4);
DECLARE VARIABLE BRUTO NUMERIC(18,4);
BEGIN
  ACUMULADO = 0;
  FOR SELECT D.CODIGO, SUBSTRING(D.DESCRICAO FROM 1 FOR 200), UPPER(TRIM(COALESCE(D.OPERACAO, 'SOMA')))
        FROM ESTRUTURA_DRE D
       WHERE COALESCE(D.ATIVO, 'SIM') = 'SIM'
       ORDER BY D.CODIGO
        INTO :CODIGO, :DESCRICAO, :OPERACAO
  DO
  BEGIN
    IF (OPERACAO = 'TOTALIZADOR') THEN
      VALOR = ACUMULADO;
    ELSE
    BEGIN
      -- Apart for every company and for one, so that each branch's company and date indexes
      -- serve the company's statement.
      IF (EMPRESA IS NULL) THEN
        BRUTO =
          (SELECT COALESCE(SUM(M.VALOR), 0) FROM VIEW_DRE_LANCAMENTOS M
            JOIN PLANO_CONTAS_DETALHES P ON P.CODIGO = M.CONTA
           WHERE P.ID_DRE = :CODIGO AND M.DATA BETWEEN :DATAINICIO AND :DATAFIM);
      ELSE
        BRUTO =
          (SELECT COALESCE(SUM(M.VALOR), 0) FROM VIEW_DRE_LANCAMENTOS M
            JOIN PLANO_CONTAS_DETALHES P ON P.CODIGO = M.CONTA
           WHERE P.ID_DRE = :CODIGO AND M.EMPRESA = :EMPRESA AND M.DATA BETWEEN :DATAINICIO AND :DATAFIM);
      IF (OPERACAO = 'SUBTRAI') THEN BRUTO = -BRUTO;
      ACUMULADO = ACUMULADO + BRUTO;
      VALOR = BRUTO;
    END
    SUSPEND;
  END
END;

COMMIT WORK;

-- Cancellations made before every path wrote the same marks: a non-fiscal sale cancelled from a
-- list kept its STATUS ('FATURADO'), and SPNFE_PROCESSAR 'CANCELAR' set STATUS alone.
UPDATE VENDAS SET STATUS = 'CANCELADO' WHERE OPERACAO = 'CANCELADO' AND STATUS IS DISTINCT FROM 'CANCELADO';
UPDATE VENDAS SET OPERACAO = 'CANCELADO' WHERE STATUS = 'CANCELADO' AND OPERACAO IS DISTINCT FROM 'CANCELADO';

-- Their money leaves a register that is still open as a cancellation's does now: the sale's own
-- movements leave force. A closed register keeps what it counted.
UPDATE CAIXA_MOVIMENTO M SET M.ESTORNADO = 'SIM'
 WHERE COALESCE(M.ESTORNADO, 'NAO') <> 'SIM'
   AND M.ID_VENDA IN (SELECT V.CODIGO FROM VENDAS V WHERE V.OPERACAO = 'CANCELADO')
   AND EXISTS (SELECT 1 FROM CAIXA C WHERE C.ID = M.ID_CAIXA AND C.STATUS = 'ABERTO');
