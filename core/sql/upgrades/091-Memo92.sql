-- A purchase counts what its invoice says, once; price tables and stock counts stay whole.
--
-- COMPRAS.TOTAL_NF is the invoice's value (vNF: products less discounts, plus IPI, ST, freight,
-- insurance and other charges) for every purchase the import writes from now on; VALOR_PRODUTOS
-- keeps the products' sum (the freight's share per item is computed from it). TOTAL_NF_NOTA says
-- which rows hold it: 'SIM' the invoice's value; 'NAO' an older row whose TOTAL_NF is its
-- products' sum for good (a manual purchase, no access key); NULL an older row whose archived XML
-- no computer has read yet (each start of this version reads the copies its own computer holds
-- and writes 'SIM'). 'NAO' and NULL both read as the products' sum.
-- CANCELADA_FORNECEDOR: 'SIM' once the supplier's cancellation of the invoice arrived by the DF-e
-- distribution; such a purchase is never posted.
-- Added once: a second run finds the columns and leaves them.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'COMPRAS' AND RDB$FIELD_NAME = 'TOTAL_NF_NOTA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE COMPRAS ADD TOTAL_NF_NOTA FBOOLEAN';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'COMPRAS' AND RDB$FIELD_NAME = 'CANCELADA_FORNECEDOR')) THEN
    EXECUTE STATEMENT 'ALTER TABLE COMPRAS ADD CANCELADA_FORNECEDOR FBOOLEAN DEFAULT ''NAO''';
END;

COMMIT WORK;

-- A manual purchase's total is its items' sum: nothing to look for.
UPDATE COMPRAS SET TOTAL_NF_NOTA = 'NAO' WHERE TOTAL_NF_NOTA IS NULL AND COALESCE(ORIGEM, 'MANUAL') <> 'XML';

-- A purchase the supplier cancelled is never posted (the program refuses first; this is the
-- database's own refusal).
RECREATE TRIGGER COMPRAS_CANCELADA_NAO_BAIXA FOR COMPRAS
ACTIVE BEFORE UPDATE POSITION 6
AS
BEGIN
  IF (NEW.ATUALIZADO = 'SIM' AND OLD.ATUALIZADO IS DISTINCT FROM 'SIM' AND NEW.CANCELADA_FORNECEDOR = 'SIM') THEN
    EXCEPTION ZAVO_ERRO 'A NF-e da compra ' || NEW.CODIGO || ' foi cancelada pelo fornecedor: ela não é baixada no estoque.';
END;

-- The purchases list shows a cancelled purchase as such (CANCELADA).
CREATE OR ALTER VIEW VIEW_COMPRAS AS
SELECT
  C.CODIGO,
  C.EMPRESA,
  C.DATA,
  C.DATAENTRADA AS DATA_ENTRADA,
  C.FORNECEDOR,
  F.NOME AS FORNECEDOR_NOME,
  C.TRANSPORTADORA,
  C.NOTAFISCAL,
  C.SERIE,
  C.MODELO,
  C.CHAVE_NFE,
  C.PEDIDOINTERNO AS PEDIDOCOMPRA,
  C.ORIGEM,
  C.QTDE_PRODUTOS AS QTDE_TOTAL,
  C.TOTAL_NF AS VLR_TOTAL,
  C.ATUALIZADO AS BAIXADO,
  COALESCE(C.CANCELADA_FORNECEDOR, 'NAO') AS CANCELADA
FROM COMPRAS C
LEFT JOIN CAD_FORNECEDOR F ON F.CODIGO = C.FORNECEDOR;

-- The money of the income statement (see 082), with one change: a purchase whose total is its
-- invoice's value holds its freight already, so the freight it owes the carrier apart from the
-- supplier's instalments (ORIGEM 'FRETE') is that purchase again and stays out, like its payables
-- for the goods; an older purchase whose total is its products' sum still counts its freight by
-- its payment.
CREATE OR ALTER VIEW VIEW_DRE_LANCAMENTOS (EMPRESA, CONTA, DATA, VALOR) AS
SELECT V.EMPRESA, V.ID_PLANO_CONTAS, V.EMISSAO, COALESCE(V.TOTAL_NF, 0) FROM VIEW_VENDAS_VIGENTES V
UNION ALL
SELECT C.EMPRESA, C.ID_PLANO_CONTAS, C.DATA, COALESCE(C.TOTAL_NF, 0) FROM VIEW_COMPRAS_LANCADAS C
UNION ALL
SELECT R.EMPRESA, R.ID_PLANO_CONTA, R.DATA_PAGTO, COALESCE(R.VALOR_PAGO, 0) FROM FIN_CTARECEBER R
 WHERE R.QUITADO = 'SIM' AND COALESCE(R.IDVENDA, 0) = 0
UNION ALL
SELECT F.EMPRESA,
       COALESCE(F.ID_PLANO_CONTA, IIF(TRIM(F.ORIGEM) = 'FRETE',
                                      (SELECT C.ID_PLANO_CONTAS FROM COMPRAS C WHERE C.CODIGO = F.IDCOMPRA), NULL)),
       F.DATA_PAGTO, COALESCE(F.VALOR_PAGO, 0) FROM FIN_CTAPAGAR F
 WHERE F.QUITADO = 'SIM' AND (COALESCE(F.IDCOMPRA, 0) = 0 OR (TRIM(F.ORIGEM) = 'FRETE'
   AND NOT EXISTS (SELECT 1 FROM COMPRAS N WHERE N.CODIGO = F.IDCOMPRA AND N.TOTAL_NF_NOTA = 'SIM')));

-- The remainders without an entry that the income statement counts (see 082): a freight's
-- remainder of a purchase whose total holds the freight is counted by nothing, so it is not listed.
CREATE OR ALTER VIEW VIEW_COMPLEMENTARES_SEM_CONTA (TABELA, CODIGO, EMPRESA, DOCUMENTO, VALOR, QUITADO,
  VALOR_PAGO, DATA_PAGTO, ID_TITULO_ORIGEM) AS
SELECT 'PAGAR', P.CODIGO, P.EMPRESA, P.DOCUMENTO, P.VALOR, COALESCE(P.QUITADO, 'NAO'), COALESCE(P.VALOR_PAGO, 0),
  P.DATA_PAGTO, P.ID_TITULO_ORIGEM
FROM FIN_CTAPAGAR P
WHERE P.COMPLEMENTAR = 'SIM' AND P.ID_PLANO_CONTA IS NULL
  AND (COALESCE(P.IDCOMPRA, 0) = 0 OR (TRIM(P.ORIGEM) = 'FRETE'
    AND NOT EXISTS (SELECT 1 FROM COMPRAS N WHERE N.CODIGO = P.IDCOMPRA AND N.TOTAL_NF_NOTA = 'SIM')))
  AND NOT EXISTS (SELECT 1 FROM COMPRAS C WHERE C.CODIGO = P.IDCOMPRA AND C.ID_PLANO_CONTAS IS NOT NULL
                    AND TRIM(P.ORIGEM) = 'FRETE')
  AND NOT (P.ID_TITULO_ORIGEM IS NULL
           AND EXISTS (SELECT 1 FROM FIN_CTAPAGAR O
                       WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA AND O.FORNECEDOR = P.FORNECEDOR
                         AND O.DOCUMENTO || '-[P]' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO)
           AND NOT EXISTS (SELECT 1 FROM FIN_CTAPAGAR O
                           WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA AND O.FORNECEDOR = P.FORNECEDOR
                             AND O.DOCUMENTO || '-[P]' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO
                             AND (COALESCE(O.IDCOMPRA, 0) = 0 OR TRIM(O.ORIGEM) = 'FRETE')))
UNION ALL
SELECT 'RECEBER', R.CODIGO, R.EMPRESA, R.DOCUMENTO, R.VALOR, COALESCE(R.QUITADO, 'NAO'), COALESCE(R.VALOR_PAGO, 0),
  R.DATA_PAGTO, R.ID_TITULO_ORIGEM
FROM FIN_CTARECEBER R
WHERE R.COMPLEMENTAR = 'SIM' AND R.ID_PLANO_CONTA IS NULL AND COALESCE(R.IDVENDA, 0) = 0
  AND NOT (R.ID_TITULO_ORIGEM IS NULL
           AND EXISTS (SELECT 1 FROM FIN_CTARECEBER O
                       WHERE O.EMPRESA = R.EMPRESA AND O.DATA = R.DATA
                         AND COALESCE(O.CLIENTE, 0) = COALESCE(R.CLIENTE, 0)
                         AND COALESCE(O.VENDEDOR, 0) = COALESCE(R.VENDEDOR, 0)
                         AND O.DOCUMENTO || '-(P)' = R.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> R.CODIGO)
           AND NOT EXISTS (SELECT 1 FROM FIN_CTARECEBER O
                           WHERE O.EMPRESA = R.EMPRESA AND O.DATA = R.DATA
                             AND COALESCE(O.CLIENTE, 0) = COALESCE(R.CLIENTE, 0)
                             AND COALESCE(O.VENDEDOR, 0) = COALESCE(R.VENDEDOR, 0)
                             AND O.DOCUMENTO || '-(P)' = R.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> R.CODIGO
                             AND COALESCE(O.IDVENDA, 0) = 0));

COMMIT WORK;

-- A price table holds each reference once. Rows two terminals generating at once wrote twice
-- before this version are cut to the first of each reference (the later ones are its copies);
-- then a unique key refuses any other.
DELETE FROM TPRECO_REFERENCIAS T
 WHERE EXISTS (SELECT 1 FROM TPRECO_REFERENCIAS O
               WHERE O.CODIGO = T.CODIGO AND O.REFERENCIA = T.REFERENCIA AND O.ID < T.ID);

COMMIT WORK;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_TPRECO_REFERENCIA')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_TPRECO_REFERENCIA ON TPRECO_REFERENCIAS (CODIGO, REFERENCIA)';
END;

COMMIT WORK;

-- One open stock count per company: the company's open count is unique (NULL for a closed one,
-- which a unique index allows any number of). A database where one company has two open (left by
-- two terminals at once before this version) gets no index: the program still opens a count only
-- where it finds none open, and the two are finalised as they were.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_BALANCO_ABERTO_EMPRESA')
      AND NOT EXISTS (SELECT 1 FROM BALANCO_ESTOQUE B WHERE B.STATUS = 'ABERTO'
                      GROUP BY B.FK_EMPRESA HAVING COUNT(*) > 1)) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_BALANCO_ABERTO_EMPRESA ON BALANCO_ESTOQUE '
                   || 'COMPUTED BY (IIF(STATUS = ''ABERTO'', FK_EMPRESA, NULL))';
END;
