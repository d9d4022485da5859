-- Finance figures that agree with each other and with the money.
--
-- A settled title counts in the income statement as it was paid (VIEW_DRE_TITULOS): its parts
-- (what it paid of its own value, interest, fines and other charges, discount) add up to the
-- amount that moved. A payment pays the title's value (less its discount) first; the charges
-- count only as far as the payment covered them beyond it. When the settlement left a remainder
-- in a complementary title, the charges were paid first (as the remainder was computed) and
-- count whole, up to the amount paid. A title of a sale or of a purchase, whose value the sale or
-- the purchase counts by its total, settled short with no remainder left, counts what was not
-- paid of its value as a discount given (a receivable) or taken (a payable): the sale's or the
-- purchase's total less it is what moved.
--
-- The reversals older versions made before each movement carried its title's link took every
-- movement with the title's document, a typed one among them. 094 linked those reversals but not
-- the typed movements they absorbed, so a later reversal took the typed amount back again. A typed
-- movement with the document of a title, made before a linked reversal of the same kind of money
-- (ESPECIE) that took back exactly what every movement with that document held before it (and not
-- what its linked movements alone held), is linked to the title: the reversal took it.
--
-- Recreated: VIEW_DRE_LANCAMENTOS (read by SP_DRE and the statements window). New: VIEW_DRE_TITULOS.
-- A second run links nothing more and changes nothing.

EXECUTE BLOCK AS DECLARE VARIABLE MOV INTEGER; DECLARE VARIABLE TITULO INTEGER; DECLARE VARIABLE EMPRESA INTEGER; DECLARE VARIABLE ESPECIE VARCHAR(60); DECLARE VARIABLE ESTORNO NUMERIC(18,4); DECLARE VARIABLE LIGADO NUMERIC(18,4); DECLARE VARIABLE TUDO NUMERIC(18,4); DECLARE VARIABLE MARCA VARCHAR(60); BEGIN FOR SELECT M.CODIGO, M.ID_CTARECEBER, M.EMPRESA, COALESCE(M.ESPECIE, 'DINHEIRO'), COALESCE(M.VLR_DEBITO, 0) - COALESCE(M.VLR_CREDITO, 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_CTARECEBER IS NOT NULL AND M.TIPO_MOVIMENTO = 'ESTORNO' ORDER BY M.CODIGO INTO :MOV, :TITULO, :EMPRESA, :ESPECIE, :ESTORNO DO BEGIN MARCA = 'CTARECEBER:' || TITULO; SELECT COALESCE(SUM(IIF(M.ID_CTARECEBER IS NOT DISTINCT FROM :TITULO, COALESCE(M.VLR_DEBITO, 0) - COALESCE(M.VLR_CREDITO, 0), 0)), 0), COALESCE(SUM(COALESCE(M.VLR_DEBITO, 0) - COALESCE(M.VLR_CREDITO, 0)), 0) FROM CAIXA_MOVIMENTO M WHERE M.CODIGO < :MOV AND M.EMPRESA = :EMPRESA AND COALESCE(M.ESPECIE, 'DINHEIRO') = :ESPECIE AND (M.ID_CTARECEBER = :TITULO OR (M.ID_CTARECEBER IS NULL AND M.ID_CTAPAGAR IS NULL AND M.DOCUMENTO = :MARCA)) INTO :LIGADO, :TUDO; IF (ESTORNO <> -LIGADO AND ESTORNO = -TUDO) THEN UPDATE CAIXA_MOVIMENTO M SET M.ID_CTARECEBER = :TITULO WHERE M.CODIGO < :MOV AND M.EMPRESA = :EMPRESA AND COALESCE(M.ESPECIE, 'DINHEIRO') = :ESPECIE AND M.ID_CTARECEBER IS NULL AND M.ID_CTAPAGAR IS NULL AND M.DOCUMENTO = :MARCA; END FOR SELECT M.CODIGO, M.ID_CTAPAGAR, M.EMPRESA, COALESCE(M.ESPECIE, 'DINHEIRO'), COALESCE(M.VLR_DEBITO, 0) - COALESCE(M.VLR_CREDITO, 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_CTAPAGAR IS NOT NULL AND M.TIPO_MOVIMENTO = 'ESTORNO' ORDER BY M.CODIGO INTO :MOV, :TITULO, :EMPRESA, :ESPECIE, :ESTORNO DO BEGIN MARCA = 'CTAPAGAR:' || TITULO; SELECT COALESCE(SUM(IIF(M.ID_CTAPAGAR IS NOT DISTINCT FROM :TITULO, COALESCE(M.VLR_DEBITO, 0) - COALESCE(M.VLR_CREDITO, 0), 0)), 0), COALESCE(SUM(COALESCE(M.VLR_DEBITO, 0) - COALESCE(M.VLR_CREDITO, 0)), 0) FROM CAIXA_MOVIMENTO M WHERE M.CODIGO < :MOV AND M.EMPRESA = :EMPRESA AND COALESCE(M.ESPECIE, 'DINHEIRO') = :ESPECIE AND (M.ID_CTAPAGAR = :TITULO OR (M.ID_CTARECEBER IS NULL AND M.ID_CTAPAGAR IS NULL AND M.DOCUMENTO = :MARCA)) INTO :LIGADO, :TUDO; IF (ESTORNO <> -LIGADO AND ESTORNO = -TUDO) THEN UPDATE CAIXA_MOVIMENTO M SET M.ID_CTAPAGAR = :TITULO WHERE M.CODIGO < :MOV AND M.EMPRESA = :EMPRESA AND COALESCE(M.ESPECIE, 'DINHEIRO') = :ESPECIE AND M.ID_CTARECEBER IS NULL AND M.ID_CTAPAGAR IS NULL AND M.DOCUMENTO = :MARCA; END END;

COMMIT WORK;

-- A settled title as the income statement splits it, one row per title: the entry its value
-- counts under (a purchase's freight without one takes its purchase's) and whether it counts
-- there (CONTA_VALOR 'SIM': a receivable of no sale, a payable of no purchase, a freight not in
-- its invoice's total; a sale's or a purchase's goods are the sale or the purchase again), the
-- company's entries for interest, fines and discounts, the amount paid (PAGO), the discount
-- (DESCONTO, with what a sale's or a purchase's title left unpaid with no remainder), the
-- interest (JUROS) and the charges the payment covered (COBERTO). What it paid of its value is
-- PAGO - COBERTO + DESCONTO on a title that counts its value; interest counts MINVALUE(JUROS,
-- COBERTO), the fines and other charges the rest of COBERTO.
CREATE OR ALTER VIEW VIEW_DRE_TITULOS (TABELA, CODIGO, EMPRESA, DATA_PAGTO, CONTA, CONTA_VALOR, CONTA_JUROS,
  CONTA_MULTA, CONTA_DESCONTO, PAGO, DESCONTO, JUROS, COBERTO) AS
SELECT 'RECEBER', T.CODIGO, T.EMPRESA, T.DATA_PAGTO, T.CONTA, T.CONTA_VALOR, E.PLA_CONTAS_RECEBJUROS,
  E.PLA_CONTAS_RECEBEMULTA, E.PLA_CONTAS_DESC_CONCEDIDO, T.PAGO,
  T.DESCONTO + IIF(T.CONTA_VALOR = 'NAO' AND T.RESTO = 'NAO', MAXVALUE(0, T.VALOR - T.DESCONTO - T.PAGO), 0),
  T.JUROS,
  IIF(T.RESTO = 'SIM', MINVALUE(T.DESPESAS, MAXVALUE(T.PAGO, 0)),
      MAXVALUE(0, MINVALUE(T.DESPESAS, T.PAGO - T.VALOR + T.DESCONTO)))
FROM (SELECT R.CODIGO, R.EMPRESA, R.DATA_PAGTO, R.ID_PLANO_CONTA AS CONTA,
             IIF(COALESCE(R.IDVENDA, 0) = 0, 'SIM', 'NAO') AS CONTA_VALOR,
             CAST(COALESCE(R.VALOR, 0) AS NUMERIC(18,2)) AS VALOR, COALESCE(R.VALOR_PAGO, 0) AS PAGO,
             COALESCE(R.DESCONTOVALOR, 0) AS DESCONTO, COALESCE(R.DESPESAS_JUROSVALOR, 0) AS JUROS,
             COALESCE(R.DESPESAS_TOTAL, 0) AS DESPESAS,
             IIF(EXISTS (SELECT 1 FROM FIN_CTARECEBER X WHERE X.ID_TITULO_ORIGEM = R.CODIGO AND X.EMPRESA = R.EMPRESA),
                 'SIM', 'NAO') AS RESTO
        FROM FIN_CTARECEBER R WHERE R.QUITADO = 'SIM') T
LEFT JOIN CONFIG_EMPRESAS E ON E.EMPRESA = T.EMPRESA
UNION ALL
SELECT 'PAGAR', T.CODIGO, T.EMPRESA, T.DATA_PAGTO, T.CONTA, T.CONTA_VALOR, E.PLA_CONTAS_PGTOJUROS,
  E.PLA_CONTAS_PGTOMULTA, E.PLA_CONTAS_DESC_RECEBIDO, T.PAGO,
  T.DESCONTO + IIF(T.CONTA_VALOR = 'NAO' AND T.RESTO = 'NAO', MAXVALUE(0, T.VALOR - T.DESCONTO - T.PAGO), 0),
  T.JUROS,
  IIF(T.RESTO = 'SIM', MINVALUE(T.DESPESAS, MAXVALUE(T.PAGO, 0)),
      MAXVALUE(0, MINVALUE(T.DESPESAS, T.PAGO - T.VALOR + T.DESCONTO)))
FROM (SELECT F.CODIGO, F.EMPRESA, F.DATA_PAGTO,
             COALESCE(F.ID_PLANO_CONTA, IIF(TRIM(F.ORIGEM) = 'FRETE',
                                            (SELECT C.ID_PLANO_CONTAS FROM COMPRAS C WHERE C.CODIGO = F.IDCOMPRA), NULL)) AS CONTA,
             IIF(COALESCE(F.IDCOMPRA, 0) = 0 OR (TRIM(F.ORIGEM) = 'FRETE'
                   AND NOT EXISTS (SELECT 1 FROM COMPRAS N WHERE N.CODIGO = F.IDCOMPRA AND N.TOTAL_NF_NOTA = 'SIM')),
                 'SIM', 'NAO') AS CONTA_VALOR,
             CAST(COALESCE(F.VALOR, 0) AS NUMERIC(18,2)) AS VALOR, COALESCE(F.VALOR_PAGO, 0) AS PAGO,
             COALESCE(F.DESCONTOVALOR, 0) AS DESCONTO, COALESCE(F.DESPESAS_JUROSVALOR, 0) AS JUROS,
             COALESCE(F.DESPESAS_TOTAL, 0) AS DESPESAS,
             IIF(EXISTS (SELECT 1 FROM FIN_CTAPAGAR X WHERE X.ID_TITULO_ORIGEM = F.CODIGO AND X.EMPRESA = F.EMPRESA),
                 'SIM', 'NAO') AS RESTO
        FROM FIN_CTAPAGAR F WHERE F.QUITADO = 'SIM') T
LEFT JOIN CONFIG_EMPRESAS E ON E.EMPRESA = T.EMPRESA;

COMMIT WORK;

-- The money of the income statement (see 094), each amount once, on the date its line names.
-- Sales and posted purchases count by their totals; a settled title by its payment, as
-- VIEW_DRE_TITULOS splits it: what it paid of its value under its entry (where it counts its
-- value), the interest, the fines and other charges the payment covered and the discount under
-- the company's entries for them. A part with no entry has CONTA NULL.
CREATE OR ALTER VIEW VIEW_DRE_LANCAMENTOS (EMPRESA, CONTA, DATA, VALOR) AS
SELECT V.EMPRESA, V.ID_PLANO_CONTAS, V.EMISSAO, COALESCE(V.TOTAL_NF, 0) FROM VIEW_VENDAS_VIGENTES V
UNION ALL
SELECT C.EMPRESA, C.ID_PLANO_CONTAS, C.DATA, COALESCE(C.TOTAL_NF, 0) FROM VIEW_COMPRAS_LANCADAS C
UNION ALL
SELECT T.EMPRESA, T.CONTA, T.DATA_PAGTO, T.PAGO - T.COBERTO + T.DESCONTO FROM VIEW_DRE_TITULOS T
 WHERE T.CONTA_VALOR = 'SIM'
UNION ALL
SELECT T.EMPRESA, T.CONTA_JUROS, T.DATA_PAGTO, MINVALUE(T.JUROS, T.COBERTO) FROM VIEW_DRE_TITULOS T
 WHERE MINVALUE(T.JUROS, T.COBERTO) <> 0
UNION ALL
SELECT T.EMPRESA, T.CONTA_MULTA, T.DATA_PAGTO, T.COBERTO - MINVALUE(T.JUROS, T.COBERTO) FROM VIEW_DRE_TITULOS T
 WHERE T.COBERTO - MINVALUE(T.JUROS, T.COBERTO) <> 0
UNION ALL
SELECT T.EMPRESA, T.CONTA_DESCONTO, T.DATA_PAGTO, T.DESCONTO FROM VIEW_DRE_TITULOS T
 WHERE T.DESCONTO <> 0;

COMMIT WORK;
