-- A settlement that left a remainder counts every charge of its title.
--
-- The remainder is computed with the charges paid first (TCalculoBaixa::Resto): what the payment
-- did not cover of them is owed in the remainder's value, beside the title's unpaid value. 098
-- counted the charges only up to the amount paid, so a payment below them lost the rest: the
-- remainder of a sale's or a purchase's title counts its value by its origin, which never held
-- those charges, and a typed remainder counted them as value. A title that left a remainder now
-- counts its charges whole under their entries, and what it paid of its value is the payment less
-- them (below zero when the payment did not cover them: the remainder's value carries them back).
-- The title's figures and its remainder's then add up to what both moved, whenever each is paid.
--
-- Recreated: VIEW_DRE_TITULOS (from 103; read by VIEW_DRE_LANCAMENTOS). Nothing else changes.

CREATE OR ALTER VIEW VIEW_DRE_TITULOS (TABELA, CODIGO, EMPRESA, DATA_PAGTO, CONTA, CONTA_VALOR, CONTA_JUROS,
  CONTA_MULTA, CONTA_DESCONTO, PAGO, DESCONTO, JUROS, COBERTO) AS
SELECT 'RECEBER', T.CODIGO, T.EMPRESA, T.DATA_PAGTO, T.CONTA, T.CONTA_VALOR, E.PLA_CONTAS_RECEBJUROS,
  E.PLA_CONTAS_RECEBEMULTA, E.PLA_CONTAS_DESC_CONCEDIDO, T.PAGO,
  IIF(T.CONTA_VALOR = 'NAO' AND T.CONTADA = 'NAO', 0,
      T.DESCONTO + IIF(T.CONTA_VALOR = 'NAO' AND T.RESTO = 'NAO', MAXVALUE(0, T.VALOR - T.DESCONTO - T.PAGO), 0)),
  T.JUROS,
  IIF(T.RESTO = 'SIM', T.DESPESAS, MAXVALUE(0, MINVALUE(T.DESPESAS, T.PAGO - T.VALOR + T.DESCONTO)))
FROM (SELECT R.CODIGO, R.EMPRESA, R.DATA_PAGTO, R.ID_PLANO_CONTA AS CONTA,
             IIF(COALESCE(R.IDVENDA, 0) = 0, 'SIM', 'NAO') AS CONTA_VALOR,
             IIF(COALESCE(R.IDVENDA, 0) = 0 OR EXISTS (SELECT 1 FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = R.IDVENDA),
                 'SIM', 'NAO') AS CONTADA,
             CAST(COALESCE(R.VALOR, 0) AS NUMERIC(18,2)) AS VALOR, COALESCE(R.VALOR_PAGO, 0) AS PAGO,
             COALESCE(R.DESCONTOVALOR, 0) AS DESCONTO, COALESCE(R.DESPESAS_JUROSVALOR, 0) AS JUROS,
             COALESCE(R.DESPESAS_TOTAL, 0) AS DESPESAS,
             IIF(EXISTS (SELECT 1 FROM FIN_CTARECEBER X WHERE X.ID_TITULO_ORIGEM = R.CODIGO AND X.EMPRESA = R.EMPRESA)
                 OR EXISTS (SELECT 1 FROM FIN_CTARECEBER X
                             WHERE X.COMPLEMENTAR = 'SIM' AND X.ID_TITULO_ORIGEM IS NULL AND X.EMPRESA = R.EMPRESA
                               AND X.DATA = R.DATA AND COALESCE(X.CLIENTE, 0) = COALESCE(R.CLIENTE, 0)
                               AND COALESCE(X.VENDEDOR, 0) = COALESCE(R.VENDEDOR, 0)
                               AND X.DOCUMENTO = R.DOCUMENTO || '-(P)' AND X.CODIGO <> R.CODIGO),
                 'SIM', 'NAO') AS RESTO
        FROM FIN_CTARECEBER R WHERE R.QUITADO = 'SIM') T
LEFT JOIN CONFIG_EMPRESAS E ON E.EMPRESA = T.EMPRESA
UNION ALL
SELECT 'PAGAR', T.CODIGO, T.EMPRESA, T.DATA_PAGTO, T.CONTA, T.CONTA_VALOR, E.PLA_CONTAS_PGTOJUROS,
  E.PLA_CONTAS_PGTOMULTA, E.PLA_CONTAS_DESC_RECEBIDO, T.PAGO,
  IIF(T.CONTA_VALOR = 'NAO' AND T.CONTADA = 'NAO', 0,
      T.DESCONTO + IIF(T.CONTA_VALOR = 'NAO' AND T.RESTO = 'NAO', MAXVALUE(0, T.VALOR - T.DESCONTO - T.PAGO), 0)),
  T.JUROS,
  IIF(T.RESTO = 'SIM', T.DESPESAS, MAXVALUE(0, MINVALUE(T.DESPESAS, T.PAGO - T.VALOR + T.DESCONTO)))
FROM (SELECT F.CODIGO, F.EMPRESA, F.DATA_PAGTO, V.CONTA, V.CONTA_VALOR,
             IIF(COALESCE(F.IDCOMPRA, 0) = 0 OR EXISTS (SELECT 1 FROM VIEW_COMPRAS_LANCADAS G WHERE G.CODIGO = F.IDCOMPRA),
                 'SIM', 'NAO') AS CONTADA,
             CAST(COALESCE(F.VALOR, 0) AS NUMERIC(18,2)) AS VALOR, COALESCE(F.VALOR_PAGO, 0) AS PAGO,
             COALESCE(F.DESCONTOVALOR, 0) AS DESCONTO, COALESCE(F.DESPESAS_JUROSVALOR, 0) AS JUROS,
             COALESCE(F.DESPESAS_TOTAL, 0) AS DESPESAS,
             IIF(EXISTS (SELECT 1 FROM FIN_CTAPAGAR X WHERE X.ID_TITULO_ORIGEM = F.CODIGO AND X.EMPRESA = F.EMPRESA)
                 OR EXISTS (SELECT 1 FROM FIN_CTAPAGAR X
                             WHERE X.COMPLEMENTAR = 'SIM' AND X.ID_TITULO_ORIGEM IS NULL AND X.EMPRESA = F.EMPRESA
                               AND X.DATA = F.DATA AND X.FORNECEDOR = F.FORNECEDOR
                               AND X.DOCUMENTO = F.DOCUMENTO || '-[P]' AND X.CODIGO <> F.CODIGO),
                 'SIM', 'NAO') AS RESTO
        FROM FIN_CTAPAGAR F JOIN VIEW_PAGAR_CONTA_VALOR V ON V.CODIGO = F.CODIGO WHERE F.QUITADO = 'SIM') T
LEFT JOIN CONFIG_EMPRESAS E ON E.EMPRESA = T.EMPRESA;

COMMIT WORK;
