-- Upkeep the database does for the windows.
SET TERM ^ ;

-- While a cash register is open, VLR_TOTAL_RECEBIDO is what it took in: the movements in
-- force other than the opening balance, withdrawals and supplies (which have their own
-- totals). The closing dialog then writes the counted total, which this leaves alone.
CREATE TRIGGER CAIXA_MOVIMENTO_RECEBIDO FOR CAIXA_MOVIMENTO
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE CAIXA_NOVO INTEGER;
DECLARE VARIABLE CAIXA_ANTIGO INTEGER;
BEGIN
  CAIXA_NOVO = NULL;
  CAIXA_ANTIGO = NULL;
  IF (NOT DELETING) THEN CAIXA_NOVO = NEW.ID_CAIXA;
  IF (NOT INSERTING) THEN CAIXA_ANTIGO = OLD.ID_CAIXA;
  IF (CAIXA_ANTIGO IS NOT DISTINCT FROM CAIXA_NOVO) THEN CAIXA_ANTIGO = NULL;

  UPDATE CAIXA X
     SET X.VLR_TOTAL_RECEBIDO = (
       SELECT COALESCE(SUM(COALESCE(M.VLR_CREDITO, 0) - COALESCE(M.VLR_DEBITO, 0)), 0)
         FROM CAIXA_MOVIMENTO M
        WHERE M.ID_CAIXA = X.ID
          AND COALESCE(M.STATUS_MOVIMENTO, 'ATIVO') = 'ATIVO'
          AND COALESCE(M.ESTORNADO, 'NAO') <> 'SIM'
          AND COALESCE(M.TIPO_MOVIMENTO, '') NOT IN ('ABERTURA', 'SANGRIA', 'SUPRIMENTO'))
   WHERE X.ID IN (:CAIXA_NOVO, :CAIXA_ANTIGO) AND X.STATUS = 'ABERTO';
END^

-- A bank account's balance is its opening balance plus its effective movements. A change of the
-- opening balance moves the stored balance by the same difference, in the statement that makes
-- it, from the value in the database (a movement posted meanwhile by another terminal stays).
CREATE TRIGGER CONTA_CORRENTE_SALDO_INICIAL FOR CONTA_CORRENTE
ACTIVE BEFORE UPDATE POSITION 10
AS
BEGIN
  IF (NEW.SALDOINICIAL IS DISTINCT FROM OLD.SALDOINICIAL) THEN
    NEW.SALDO = COALESCE(NEW.SALDO, 0) + COALESCE(NEW.SALDOINICIAL, 0) - COALESCE(OLD.SALDOINICIAL, 0);
END^
