-- Money goes back only the way it came, and a title's own movements are found by an index.
--
-- A title received in the office has movements of its own, documented 'CTARECEBER:<code>' in
-- CAIXA_MOVIMENTO or CONTA_CORRENTE_MOVIMENTO: its reversal takes back what they moved. The
-- cancellation, the denial (SP_TITULOS_VENDA_ENCERRADA), the reversal (SPFIN_ESTORNAR_MOVIMENTOS)
-- and the rule below look those movements up by that text on every call, holding the register's
-- lock: an index on the document serves them, so a year of movements costs what a new database
-- does. Upgrade 082 creates them first on an older database (its own lookups need them); here a
-- database already past it gets them. Created once: a second run finds them and leaves them.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_CAIXA_MOVIMENTO_DOCUMENTO')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IDX_CAIXA_MOVIMENTO_DOCUMENTO ON CAIXA_MOVIMENTO (DOCUMENTO)'; END;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_CONTA_CORRENTE_MOV_DOC')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IDX_CONTA_CORRENTE_MOV_DOC ON CONTA_CORRENTE_MOVIMENTO (DOCUMENTO)'; END;

-- The receivables received with their sale: a settled title of a sale with no settlement of its
-- own (no destination, 'CAIXA', 'BANCO' or 'NAO', written by the settlement window, and no movement
-- documented with its code). The counter's down payment is one: its money is in the sale's own
-- movement (the store-credit posting), not in a movement of the title, so no reversal of the
-- title can take it back; it leaves only with its sale (the sale's cancellation or denial).
CREATE OR ALTER VIEW VIEW_CTARECEBER_PAGO_COM_VENDA (CODIGO, EMPRESA, IDVENDA) AS
SELECT R.CODIGO, R.EMPRESA, R.IDVENDA FROM FIN_CTARECEBER R
WHERE R.QUITADO = 'SIM' AND R.IDVENDA IS NOT NULL AND NULLIF(TRIM(R.BANCO_CAIXA), '') IS NULL
  AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.DOCUMENTO = 'CTARECEBER:' || R.CODIGO)
  AND NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE_MOVIMENTO B WHERE B.DOCUMENTO = 'CTARECEBER:' || R.CODIGO);

COMMIT WORK;

-- What a sale that left force does to its titles (see 082), its notes saying what happened: a
-- denied sale's titles are cancelled "VENDA DENEGADA", a cancelled one's as before.
CREATE OR ALTER PROCEDURE SP_TITULOS_VENDA_ENCERRADA (
  IDVENDA INTEGER,
  DATA DATE = NULL)
AS
DECLARE VARIABLE NOTA_TITULO VARCHAR(60);
DECLARE VARIABLE NOTA_ENTRADA VARCHAR(60);
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM VIEW_VENDAS_ENCERRADAS E WHERE E.CODIGO = :IDVENDA)) THEN
    EXIT;
  DATA = COALESCE(DATA, CURRENT_DATE);
  IF (EXISTS (SELECT 1 FROM VIEW_VENDAS_SITUACAO S WHERE S.CODIGO = :IDVENDA AND S.DOCUMENTO = 'DENEGADO')) THEN
  BEGIN
    NOTA_TITULO = ' - CANCELADO: VENDA DENEGADA ID:';
    NOTA_ENTRADA = ' - ENTRADA CANCELADA COM A VENDA DENEGADA ID:';
  END
  ELSE
  BEGIN
    NOTA_TITULO = ' - CANCELADO VENDA ID:';
    NOTA_ENTRADA = ' - ENTRADA CANCELADA COM A VENDA ID:';
  END
  UPDATE FIN_CTARECEBER SET QUITADO = 'CENCELADO', DATA_PAGTO = :DATA, VALOR_PAGO = 0, VALOR_SALDO = 0,
         MOTIVO_BAIXA = 999,
         OBSERVACAO = COALESCE(OBSERVACAO, '') || :NOTA_TITULO || :IDVENDA
   WHERE IDVENDA = :IDVENDA AND COALESCE(QUITADO, 'NAO') = 'NAO';
  UPDATE FIN_CTARECEBER R SET R.QUITADO = 'CENCELADO', R.DATA_PAGTO = :DATA, R.VALOR_PAGO = 0, R.VALOR_SALDO = 0,
         R.MOTIVO_BAIXA = 999,
         R.OBSERVACAO = COALESCE(R.OBSERVACAO, '') || :NOTA_ENTRADA || :IDVENDA
   WHERE R.IDVENDA = :IDVENDA AND R.QUITADO = 'SIM' AND COALESCE(R.COMPLEMENTAR, 'NAO') <> 'SIM'
     AND NULLIF(TRIM(R.BANCO_CAIXA), '') IS NULL AND (R.DATA_PAGTO IS NULL OR R.DATA_PAGTO = R.DATA)
     AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.DOCUMENTO = 'CTARECEBER:' || R.CODIGO)
     AND NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE_MOVIMENTO B WHERE B.DOCUMENTO = 'CTARECEBER:' || R.CODIGO);
END;

COMMIT WORK;

-- A received title of a sale that left force never reopens as owed (see 082); its note says
-- whether the sale was cancelled or denied.
CREATE OR ALTER TRIGGER FIN_CTARECEBER_VENDA_ENCERRADA FOR FIN_CTARECEBER ACTIVE BEFORE UPDATE POSITION 4 AS BEGIN IF (OLD.QUITADO = 'SIM' AND NEW.QUITADO = 'NAO' AND OLD.IDVENDA IS NOT NULL AND EXISTS (SELECT 1 FROM VIEW_VENDAS_ENCERRADAS E WHERE E.CODIGO = OLD.IDVENDA)) THEN BEGIN NEW.QUITADO = 'CENCELADO'; NEW.VALOR_PAGO = 0; NEW.VALOR_SALDO = 0; NEW.MOTIVO_BAIXA = 999; NEW.DATA_PAGTO = CURRENT_DATE; NEW.OBSERVACAO = COALESCE(OLD.OBSERVACAO, '') || ' - ESTORNADO E CANCELADO: VENDA ID:' || OLD.IDVENDA || ' ' || TRIM(IIF(EXISTS (SELECT 1 FROM VIEW_VENDAS_SITUACAO S WHERE S.CODIGO = OLD.IDVENDA AND S.DOCUMENTO = 'DENEGADO'), 'DENEGADA', 'CANCELADA')); END END;

-- Money goes back only the way it came: a title received with its sale (the view above) is never
-- reopened, by any path. A reversal would put it back as owed while its money stays in the
-- register with the sale; received again, the customer would pay it twice. It leaves with its
-- sale, which cancels it (position 4 has already turned the reopening of a title of a sale out of
-- force into its cancellation).
CREATE OR ALTER TRIGGER FIN_CTARECEBER_PAGO_COM_VENDA FOR FIN_CTARECEBER ACTIVE BEFORE UPDATE POSITION 7 AS BEGIN IF (OLD.QUITADO = 'SIM' AND COALESCE(TRIM(NEW.QUITADO), '') IN ('NAO', '') AND OLD.IDVENDA IS NOT NULL AND NULLIF(TRIM(OLD.BANCO_CAIXA), '') IS NULL AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.DOCUMENTO = 'CTARECEBER:' || OLD.CODIGO) AND NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE_MOVIMENTO B WHERE B.DOCUMENTO = 'CTARECEBER:' || OLD.CODIGO)) THEN EXCEPTION ZAVO_ERRO 'O título ' || OLD.CODIGO || ' foi recebido com a venda ' || OLD.IDVENDA || ': o seu dinheiro está no lançamento da venda, não numa baixa do título, e só sai com o cancelamento da venda. Nada foi estornado.'; END;

-- The notes older versions wrote on a denied sale's titles said "CANCELADO VENDA": they say now
-- that the sale was denied. A second run finds nothing left to change.
UPDATE FIN_CTARECEBER R SET R.OBSERVACAO =
  REPLACE(REPLACE(REPLACE(R.OBSERVACAO,
    ' - CANCELADO VENDA ID:' || R.IDVENDA, ' - CANCELADO: VENDA DENEGADA ID:' || R.IDVENDA),
    ' - ENTRADA CANCELADA COM A VENDA ID:' || R.IDVENDA, ' - ENTRADA CANCELADA COM A VENDA DENEGADA ID:' || R.IDVENDA),
    ' - ESTORNADO E CANCELADO: VENDA ID:' || R.IDVENDA || ' CANCELADA',
    ' - ESTORNADO E CANCELADO: VENDA ID:' || R.IDVENDA || ' DENEGADA')
WHERE R.IDVENDA IS NOT NULL AND R.QUITADO = 'CENCELADO'
  AND EXISTS (SELECT 1 FROM VIEW_VENDAS_SITUACAO S WHERE S.CODIGO = R.IDVENDA AND S.DOCUMENTO = 'DENEGADO')
  AND (R.OBSERVACAO CONTAINING ' - CANCELADO VENDA ID:' || R.IDVENDA
       OR R.OBSERVACAO CONTAINING ' - ENTRADA CANCELADA COM A VENDA ID:' || R.IDVENDA
       OR R.OBSERVACAO CONTAINING ' - ESTORNADO E CANCELADO: VENDA ID:' || R.IDVENDA || ' CANCELADA');
