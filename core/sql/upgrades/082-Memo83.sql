-- Every kind of row counted once where it belongs.
--
-- A sale that left force for good (cancelled, or denied) holds no title owed and no title
-- received of its own money. VIEW_VENDAS_ENCERRADAS names those sales by their situation (080):
-- a denied sale is one too, whether its reversal is done or still waits for a register.
CREATE OR ALTER VIEW VIEW_VENDAS_ENCERRADAS (CODIGO, EMPRESA) AS
SELECT S.CODIGO, S.EMPRESA FROM VIEW_VENDAS_SITUACAO S WHERE S.ENCERRADA = 'SIM';

-- The lookups below (and every cancellation and denial after them) find a title's own movements by
-- their document 'CTARECEBER:<code>': indexed first, so that a year of movements does not make the
-- upgrade scan both tables once per down payment (see 084, which creates them on a database
-- already past this version). Created once: a second run finds them and leaves them.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_CAIXA_MOVIMENTO_DOCUMENTO')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IDX_CAIXA_MOVIMENTO_DOCUMENTO ON CAIXA_MOVIMENTO (DOCUMENTO)'; END;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_CONTA_CORRENTE_MOV_DOC')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IDX_CONTA_CORRENTE_MOV_DOC ON CONTA_CORRENTE_MOVIMENTO (DOCUMENTO)'; END;

-- The counter's down payments that no figure counts: a settled instalment of a sale with no
-- settlement of its own (no payment date, no register or bank named) whose value has a fraction
-- of a cent, so no amount paid could be written for it. While it is listed, the statement counts
-- it in no total; the upgrade's log and the receivables window name it, and that window's
-- correction (its value to the cent, received as such, no money moved) takes it off the list.
CREATE OR ALTER VIEW VIEW_ENTRADAS_SEM_VALOR_PAGO (CODIGO, EMPRESA, IDVENDA, DOCUMENTO, DATA, VALOR) AS
SELECT R.CODIGO, R.EMPRESA, R.IDVENDA, R.DOCUMENTO, R.DATA, R.VALOR FROM FIN_CTARECEBER R
WHERE R.IDVENDA IS NOT NULL AND R.QUITADO = 'SIM' AND R.DATA_PAGTO IS NULL
  AND COALESCE(R.VALOR_PAGO, 0) = 0 AND R.VALOR > 0 AND R.VALOR * 100 <> TRUNC(R.VALOR * 100)
  AND NULLIF(TRIM(R.BANCO_CAIXA), '') IS NULL;

-- The money of the income statement (see 044 and 053). A purchase counts once, by its total,
-- which holds its items only; its payables for the goods and their remainders are the purchase
-- again and stay out. Its freight is a payable of its own to the carrier (ORIGEM 'FRETE'), in no
-- purchase's total: it and its remainders count by their payment, as every payable does, under
-- their own entry or, paid without one (the import writes none), under their purchase's.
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
 WHERE F.QUITADO = 'SIM' AND (COALESCE(F.IDCOMPRA, 0) = 0 OR TRIM(F.ORIGEM) = 'FRETE');

-- The remainders without an entry that the income statement counts (see 078): a freight's
-- remainder counts by its payment as the freight does, so it is listed when neither it nor its
-- purchase has an entry.
CREATE OR ALTER VIEW VIEW_COMPLEMENTARES_SEM_CONTA (TABELA, CODIGO, EMPRESA, DOCUMENTO, VALOR, QUITADO,
  VALOR_PAGO, DATA_PAGTO, ID_TITULO_ORIGEM) AS
SELECT 'PAGAR', P.CODIGO, P.EMPRESA, P.DOCUMENTO, P.VALOR, COALESCE(P.QUITADO, 'NAO'), COALESCE(P.VALOR_PAGO, 0),
  P.DATA_PAGTO, P.ID_TITULO_ORIGEM
FROM FIN_CTAPAGAR P
WHERE P.COMPLEMENTAR = 'SIM' AND P.ID_PLANO_CONTA IS NULL
  AND (COALESCE(P.IDCOMPRA, 0) = 0 OR TRIM(P.ORIGEM) = 'FRETE')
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

-- What a sale that left force does to its titles, the one rule the cancellations, the denial and
-- this upgrade call. Its open titles (a remainder among them) are cancelled ('CENCELADO', reason
-- 999). Its down payment (an instalment settled with the sale, no settlement of its own) was paid
-- with the sale's own money, which left the register with the sale (reversed in a register still
-- open, handed back from a closed one, never posted): it is cancelled with them, its amount paid
-- with it. A title received in the office has a movement of its own (document
-- 'CTARECEBER:<code>', in a register or a bank account) and keeps its money. DATA is the day of
-- the cancellation (NULL: today). A sale in force, open or a draft is left as it is; a second
-- call changes nothing.
CREATE OR ALTER PROCEDURE SP_TITULOS_VENDA_ENCERRADA (
  IDVENDA INTEGER,
  DATA DATE = NULL)
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM VIEW_VENDAS_ENCERRADAS E WHERE E.CODIGO = :IDVENDA)) THEN
    EXIT;
  DATA = COALESCE(DATA, CURRENT_DATE);
  UPDATE FIN_CTARECEBER SET QUITADO = 'CENCELADO', DATA_PAGTO = :DATA, VALOR_PAGO = 0, VALOR_SALDO = 0,
         MOTIVO_BAIXA = 999,
         OBSERVACAO = COALESCE(OBSERVACAO, '') || ' - CANCELADO VENDA ID:' || :IDVENDA
   WHERE IDVENDA = :IDVENDA AND COALESCE(QUITADO, 'NAO') = 'NAO';
  UPDATE FIN_CTARECEBER R SET R.QUITADO = 'CENCELADO', R.DATA_PAGTO = :DATA, R.VALOR_PAGO = 0, R.VALOR_SALDO = 0,
         R.MOTIVO_BAIXA = 999,
         R.OBSERVACAO = COALESCE(R.OBSERVACAO, '') || ' - ENTRADA CANCELADA COM A VENDA ID:' || :IDVENDA
   WHERE R.IDVENDA = :IDVENDA AND R.QUITADO = 'SIM' AND COALESCE(R.COMPLEMENTAR, 'NAO') <> 'SIM'
     AND NULLIF(TRIM(R.BANCO_CAIXA), '') IS NULL AND (R.DATA_PAGTO IS NULL OR R.DATA_PAGTO = R.DATA)
     AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.DOCUMENTO = 'CTARECEBER:' || R.CODIGO)
     AND NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE_MOVIMENTO B WHERE B.DOCUMENTO = 'CTARECEBER:' || R.CODIGO);
END;

COMMIT WORK;

-- A received title of a sale that left force never reopens as owed: its reversal (which takes
-- back the money its own settlement moved) leaves it cancelled, as the sale's other titles are.
CREATE OR ALTER TRIGGER FIN_CTARECEBER_VENDA_ENCERRADA FOR FIN_CTARECEBER ACTIVE BEFORE UPDATE POSITION 4 AS BEGIN IF (OLD.QUITADO = 'SIM' AND NEW.QUITADO = 'NAO' AND OLD.IDVENDA IS NOT NULL AND EXISTS (SELECT 1 FROM VIEW_VENDAS_ENCERRADAS E WHERE E.CODIGO = OLD.IDVENDA)) THEN BEGIN NEW.QUITADO = 'CENCELADO'; NEW.VALOR_PAGO = 0; NEW.VALOR_SALDO = 0; NEW.MOTIVO_BAIXA = 999; NEW.DATA_PAGTO = CURRENT_DATE; NEW.OBSERVACAO = COALESCE(OLD.OBSERVACAO, '') || ' - ESTORNADO E CANCELADO: VENDA ID:' || OLD.IDVENDA || ' CANCELADA'; END END;

-- A card instalment's amount received is its share of the bank's credit, in cents and never
-- below zero (see 067).
RECREATE TRIGGER FIN_CARTAO_PAGO_EM_CENTAVOS FOR FIN_CARTAO ACTIVE BEFORE UPDATE POSITION 6 AS BEGIN IF (NEW.VALOR_PAGO IS DISTINCT FROM OLD.VALOR_PAGO AND NEW.VALOR_PAGO * 100 <> TRUNC(NEW.VALOR_PAGO * 100)) THEN EXCEPTION ZAVO_ERRO 'O valor recebido da parcela de cartão ' || OLD.CODIGO || ' tem fração de centavo.'; IF (NEW.VALOR_PAGO IS DISTINCT FROM OLD.VALOR_PAGO AND NEW.VALOR_PAGO < 0) THEN EXCEPTION ZAVO_ERRO 'O valor recebido da parcela de cartão ' || OLD.CODIGO || ' não pode ser negativo.'; END;

-- The rows the earlier versions and upgrades 078 and 079 left: every sale that left force gets
-- the rule above, so a down payment that upgrade 079 counted as received on a cancelled or denied
-- sale, and a remainder that upgrade 078 tied to such a sale (hidden from the open list, refused
-- by the settlement, still owed in the statement), are cancelled with it.
EXECUTE BLOCK AS DECLARE VARIABLE V INTEGER; BEGIN FOR SELECT E.CODIGO FROM VIEW_VENDAS_ENCERRADAS E WHERE EXISTS (SELECT 1 FROM FIN_CTARECEBER R WHERE R.IDVENDA = E.CODIGO AND (COALESCE(R.QUITADO, 'NAO') = 'NAO' OR (R.QUITADO = 'SIM' AND NULLIF(TRIM(R.BANCO_CAIXA), '') IS NULL AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.DOCUMENTO = 'CTARECEBER:' || R.CODIGO) AND NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE_MOVIMENTO B WHERE B.DOCUMENTO = 'CTARECEBER:' || R.CODIGO)))) INTO :V DO EXECUTE PROCEDURE SP_TITULOS_VENDA_ENCERRADA(:V, NULL); END;

-- A down payment of a sale in force is received once the sale's money stands in a register: one
-- that upgrade 079 gave a paid amount and a date by a movement the sale no longer has in force
-- (every one reversed) is brought back as it was before 079, nothing paid and no date.
UPDATE FIN_CTARECEBER R SET R.DATA_PAGTO = NULL, R.VALOR_PAGO = 0, R.VALOR_SALDO = 0
WHERE R.IDVENDA IS NOT NULL AND R.QUITADO = 'SIM' AND R.DATA_PAGTO IS NOT NULL AND R.DATA_PAGTO = R.DATA
  AND COALESCE(R.COMPLEMENTAR, 'NAO') <> 'SIM' AND NULLIF(TRIM(R.BANCO_CAIXA), '') IS NULL
  AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.DOCUMENTO = 'CTARECEBER:' || R.CODIGO)
  AND NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE_MOVIMENTO B WHERE B.DOCUMENTO = 'CTARECEBER:' || R.CODIGO)
  AND EXISTS (SELECT 1 FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = R.IDVENDA)
  AND EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = R.IDVENDA)
  AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = R.IDVENDA
                    AND COALESCE(M.ESTORNADO, 'NAO') <> 'SIM' AND M.TIPO_MOVIMENTO IS DISTINCT FROM 'ESTORNO VENDA');
