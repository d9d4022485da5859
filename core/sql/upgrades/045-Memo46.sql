-- Money lands only in an open register, and each company's money in its own accounts: the
-- database refuses what a path that forgot its own check would write.

-- A sale's PIX credit names its sale, so that the sale's cancellation takes it out of the bank.
-- Added once: a second run of the script finds the column and leaves it.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'CONTA_CORRENTE_MOVIMENTO' AND RDB$FIELD_NAME = 'ID_VENDA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE CONTA_CORRENTE_MOVIMENTO ADD ID_VENDA INTEGER';
END;
CREATE INDEX IDX_CONTA_CORRENTE_MOV_VENDA ON CONTA_CORRENTE_MOVIMENTO (ID_VENDA);
COMMIT WORK;

-- A register's movement enters only a register open now. The register's row is locked with it,
-- so a closing (which updates that row) waits for the movement, or the movement for the closing,
-- and never counts past it. A movement moved to another register is held to the same rule; the
-- changes that keep their register (a reversal marked on a sale's movement) are not, nor a
-- movement that names no register of the shop (the program's writers name an open one).
RECREATE TRIGGER CAIXA_MOVIMENTO_CAIXA_ABERTO FOR CAIXA_MOVIMENTO
ACTIVE BEFORE INSERT OR UPDATE POSITION 5
AS
DECLARE VARIABLE SITUACAO VARCHAR(20);
BEGIN
  IF (NEW.ID_CAIXA IS NULL) THEN
    EXIT;
  IF (UPDATING) THEN
    IF (NEW.ID_CAIXA IS NOT DISTINCT FROM OLD.ID_CAIXA) THEN
      EXIT;
  SITUACAO = NULL;
  SELECT STATUS FROM CAIXA WHERE ID = NEW.ID_CAIXA WITH LOCK INTO :SITUACAO;
  IF (ROW_COUNT = 0) THEN
    EXIT;
  IF (SITUACAO IS DISTINCT FROM 'ABERTO') THEN
    EXCEPTION ZAVO_ERRO 'O caixa ' || NEW.ID_CAIXA || ' não está aberto: nenhum movimento entra nele.';
END;

-- A bank movement names an account of its own company: company 2's money never moves company
-- 1's balance, whatever account a setting or a title names.
RECREATE TRIGGER CONTA_MOVIMENTO_EMPRESA FOR CONTA_CORRENTE_MOVIMENTO
ACTIVE BEFORE INSERT OR UPDATE POSITION 5
AS
BEGIN
  IF (UPDATING) THEN
    IF (NEW.CTA_CORRENTE IS NOT DISTINCT FROM OLD.CTA_CORRENTE AND NEW.EMPRESA IS NOT DISTINCT FROM OLD.EMPRESA) THEN
      EXIT;
  IF (NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE WHERE CODIGO = NEW.CTA_CORRENTE AND EMPRESA = NEW.EMPRESA)) THEN
    EXCEPTION ZAVO_ERRO 'A conta corrente ' || COALESCE(NEW.CTA_CORRENTE, 0) || ' não pertence à empresa '
      || COALESCE(NEW.EMPRESA, 0) || ': nenhum movimento entra nela.';
END;

-- The receivables offered for settlement: a title of no sale, or of a sale in force (the one
-- rule of VIEW_VENDAS_VIGENTES). A title of a sale still open at a counter, a draft or a
-- cancelled sale waits for the sale. A title whose sale row is gone is offered as before.
CREATE OR ALTER VIEW VIEW_CTARECEBER_VIGENTES (CODIGO, EMPRESA, IDVENDA) AS
SELECT R.CODIGO, R.EMPRESA, R.IDVENDA FROM FIN_CTARECEBER R
WHERE R.IDVENDA IS NULL
   OR NOT EXISTS (SELECT 1 FROM VENDAS V WHERE V.CODIGO = R.IDVENDA)
   OR EXISTS (SELECT 1 FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = R.IDVENDA);

COMMIT WORK;

-- A title is settled only while the view above offers it, and a settled title of a sale is never
-- deleted: its money reached a register or an account, and giving the sale up leaves it there.
RECREATE TRIGGER FIN_CTARECEBER_VENDA_VIGENTE FOR FIN_CTARECEBER
ACTIVE BEFORE UPDATE OR DELETE POSITION 5
AS
BEGIN
  IF (UPDATING) THEN
  BEGIN
    IF (NEW.QUITADO = 'SIM' AND OLD.QUITADO IS DISTINCT FROM 'SIM') THEN
      IF (NOT EXISTS (SELECT 1 FROM VIEW_CTARECEBER_VIGENTES W WHERE W.CODIGO = OLD.CODIGO)) THEN
        EXCEPTION ZAVO_ERRO 'O título ' || OLD.CODIGO || ' é da venda ' || OLD.IDVENDA
          || ', que não está concluída: ele só é recebido depois dela.';
  END
  ELSE IF (OLD.QUITADO = 'SIM' AND OLD.IDVENDA IS NOT NULL AND OLD.DATA_PAGTO IS NOT NULL) THEN
    EXCEPTION ZAVO_ERRO 'O título ' || OLD.CODIGO || ' da venda ' || OLD.IDVENDA
      || ' já foi recebido: ele não é excluído.';
END;
