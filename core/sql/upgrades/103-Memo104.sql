-- Finance figures that agree, the rest of it.
--
-- CONTA_CORRENTE_MOVIMENTO.ESTORNADO: 'SIM' on a bank movement that was reversed, the mark the
-- bank window reads. Older versions marked a reversal by writing "ESTORNADO" into the notes; those
-- rows are read here, once, as they were written (a NULL mark is a row this script has not read
-- yet). From then on the notes are only notes: a word typed there reverses nothing.
-- Added once, with no default: a column added with one reads that default in the rows already
-- there, and none of them would be read. The default comes after they are. A second run finds the
-- column and every row already read.
EXECUTE BLOCK AS BEGIN IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CONTA_CORRENTE_MOVIMENTO' AND RDB$FIELD_NAME = 'ESTORNADO')) THEN EXECUTE STATEMENT 'ALTER TABLE CONTA_CORRENTE_MOVIMENTO ADD ESTORNADO FBOOLEAN'; END;

COMMIT WORK;

UPDATE CONTA_CORRENTE_MOVIMENTO M SET M.ESTORNADO = IIF(M.OBSERVACOES LIKE '%ESTORNADO%', 'SIM', 'NAO') WHERE M.ESTORNADO IS NULL;

COMMIT WORK;

ALTER TABLE CONTA_CORRENTE_MOVIMENTO ALTER COLUMN ESTORNADO SET DEFAULT 'NAO';

COMMIT WORK;

-- Which entry a payable's value is counted on, and whether the income statement counts it by the
-- title (CONTA_VALOR 'SIM') or by its purchase's invoice ('NAO': the goods of a posted purchase).
-- A payable of a purchase never posted (imported and paid, or kept when the supplier cancelled
-- it) is money paid that no purchase counts: by the title, on its own entry or else on its
-- purchase's, as a freight outside its invoice's total is. The one rule the statement, the list of
-- titles without an entry and the edit window read.
CREATE OR ALTER VIEW VIEW_PAGAR_CONTA_VALOR (CODIGO, CONTA, CONTA_VALOR) AS
SELECT F.CODIGO,
  COALESCE(F.ID_PLANO_CONTA, IIF(COALESCE(F.IDCOMPRA, 0) <> 0
                                 AND (TRIM(F.ORIGEM) = 'FRETE'
                                      OR NOT EXISTS (SELECT 1 FROM VIEW_COMPRAS_LANCADAS L WHERE L.CODIGO = F.IDCOMPRA)),
                                 (SELECT C.ID_PLANO_CONTAS FROM COMPRAS C WHERE C.CODIGO = F.IDCOMPRA), NULL)),
  IIF(COALESCE(F.IDCOMPRA, 0) = 0
      OR NOT EXISTS (SELECT 1 FROM VIEW_COMPRAS_LANCADAS L WHERE L.CODIGO = F.IDCOMPRA)
      OR (TRIM(F.ORIGEM) = 'FRETE'
          AND NOT EXISTS (SELECT 1 FROM COMPRAS N WHERE N.CODIGO = F.IDCOMPRA AND N.TOTAL_NF_NOTA = 'SIM')),
      'SIM', 'NAO')
FROM FIN_CTAPAGAR F;

COMMIT WORK;

-- A settled title as the income statement splits it (see 098), with two changes:
-- - a remainder an older version wrote before remainders carried their title's link
--   (ID_TITULO_ORIGEM) is known as 052 and 078 knew it: a complementary title with no link, of the
--   title's company, date and party, whose document is the title's with "-(P)" (a receivable) or
--   "-[P]" (a payable). Its title left a remainder: what it did not pay is owed there, not given.
-- - a payable's entry and whether it counts its own value are VIEW_PAGAR_CONTA_VALOR's;
-- - a title whose sale is not in force (cancelled, denied) or whose purchase is not posted counts
--   no discount: the sale or the purchase it would lower counts nothing (a freight outside its
--   invoice's total counts its own value, and its discount with it).
CREATE OR ALTER VIEW VIEW_DRE_TITULOS (TABELA, CODIGO, EMPRESA, DATA_PAGTO, CONTA, CONTA_VALOR, CONTA_JUROS,
  CONTA_MULTA, CONTA_DESCONTO, PAGO, DESCONTO, JUROS, COBERTO) AS
SELECT 'RECEBER', T.CODIGO, T.EMPRESA, T.DATA_PAGTO, T.CONTA, T.CONTA_VALOR, E.PLA_CONTAS_RECEBJUROS,
  E.PLA_CONTAS_RECEBEMULTA, E.PLA_CONTAS_DESC_CONCEDIDO, T.PAGO,
  IIF(T.CONTA_VALOR = 'NAO' AND T.CONTADA = 'NAO', 0,
      T.DESCONTO + IIF(T.CONTA_VALOR = 'NAO' AND T.RESTO = 'NAO', MAXVALUE(0, T.VALOR - T.DESCONTO - T.PAGO), 0)),
  T.JUROS,
  IIF(T.RESTO = 'SIM', MINVALUE(T.DESPESAS, MAXVALUE(T.PAGO, 0)),
      MAXVALUE(0, MINVALUE(T.DESPESAS, T.PAGO - T.VALOR + T.DESCONTO)))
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
  IIF(T.RESTO = 'SIM', MINVALUE(T.DESPESAS, MAXVALUE(T.PAGO, 0)),
      MAXVALUE(0, MINVALUE(T.DESPESAS, T.PAGO - T.VALOR + T.DESCONTO)))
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

-- The titles that wait for an entry (see 094): those whose value the income statement counts by
-- their entry (a receivable of no sale, a payable of no purchase, a freight outside its invoice's
-- total) when the entry it reads (VIEW_DRE_TITULOS.CONTA: the title's own, or a freight's purchase's)
-- neither is an analytic one nor reaches an active line of the statement (SP_DRE counts a group
-- entry given a "Grupo DRE" by that line; a freight under its purchase's group entry with no line
-- counts nowhere).
CREATE OR ALTER VIEW VIEW_TITULOS_SEM_CONTA (TABELA, CODIGO, EMPRESA, DOCUMENTO, PESSOA, VALOR, QUITADO,
  VALOR_PAGO, DATA_PAGTO, ID_PLANO_CONTA) AS
SELECT 'PAGAR', T.CODIGO, T.EMPRESA, T.DOCUMENTO, T.FORNECEDOR, T.VALOR, T.QUITADO, T.VALOR_PAGO, T.DATA_PAGTO,
  T.ID_PLANO_CONTA
FROM (SELECT F.CODIGO, F.EMPRESA, F.DOCUMENTO, F.FORNECEDOR, F.VALOR, COALESCE(F.QUITADO, 'NAO') AS QUITADO,
             COALESCE(F.VALOR_PAGO, 0) AS VALOR_PAGO, F.DATA_PAGTO, F.ID_PLANO_CONTA, V.CONTA
        FROM FIN_CTAPAGAR F JOIN VIEW_PAGAR_CONTA_VALOR V ON V.CODIGO = F.CODIGO
       WHERE COALESCE(F.QUITADO, 'NAO') IN ('NAO', 'SIM') AND V.CONTA_VALOR = 'SIM') T
WHERE NOT EXISTS (SELECT 1 FROM PLANO_CONTAS_DETALHES P LEFT JOIN ESTRUTURA_DRE D ON D.CODIGO = P.ID_DRE
                   WHERE P.CODIGO = T.CONTA
                     AND (TRIM(P.TIPO) = 'ANALITICA'
                          OR (D.CODIGO IS NOT NULL AND COALESCE(D.ATIVO, 'SIM') = 'SIM'
                              AND UPPER(TRIM(COALESCE(D.OPERACAO, 'SOMA'))) <> 'TOTALIZADOR')))
UNION ALL
SELECT 'RECEBER', R.CODIGO, R.EMPRESA, R.DOCUMENTO, R.CLIENTE, R.VALOR, COALESCE(R.QUITADO, 'NAO'),
  COALESCE(R.VALOR_PAGO, 0), R.DATA_PAGTO, R.ID_PLANO_CONTA
FROM FIN_CTARECEBER R
WHERE COALESCE(R.QUITADO, 'NAO') IN ('NAO', 'SIM') AND COALESCE(R.IDVENDA, 0) = 0
  AND NOT EXISTS (SELECT 1 FROM PLANO_CONTAS_DETALHES P LEFT JOIN ESTRUTURA_DRE D ON D.CODIGO = P.ID_DRE
                   WHERE P.CODIGO = R.ID_PLANO_CONTA
                     AND (TRIM(P.TIPO) = 'ANALITICA'
                          OR (D.CODIGO IS NOT NULL AND COALESCE(D.ATIVO, 'SIM') = 'SIM'
                              AND UPPER(TRIM(COALESCE(D.OPERACAO, 'SOMA'))) <> 'TOTALIZADOR')));

COMMIT WORK;
