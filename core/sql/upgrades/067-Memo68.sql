-- Money is cents. The amount a title or a card instalment records as paid is the amount its
-- settlement moves into or out of a register or a bank account, so it never carries a fraction
-- of a cent: the program rounds interest, fines and discounts once to cents and refuses typed
-- amounts beyond them; this is the database's own refusal, for an amount paid written by any
-- path. Rows already stored are left as they are.
RECREATE TRIGGER FIN_CTAPAGAR_PAGO_EM_CENTAVOS FOR FIN_CTAPAGAR
ACTIVE BEFORE UPDATE POSITION 6
AS
BEGIN
  IF (NEW.VALOR_PAGO IS DISTINCT FROM OLD.VALOR_PAGO AND NEW.VALOR_PAGO * 100 <> TRUNC(NEW.VALOR_PAGO * 100)) THEN
    EXCEPTION ZAVO_ERRO 'O valor pago do título ' || OLD.CODIGO || ' tem fração de centavo.';
END;

RECREATE TRIGGER FIN_CTARECEBER_PAGO_EM_CENTAVOS FOR FIN_CTARECEBER
ACTIVE BEFORE UPDATE POSITION 6
AS
BEGIN
  IF (NEW.VALOR_PAGO IS DISTINCT FROM OLD.VALOR_PAGO AND NEW.VALOR_PAGO * 100 <> TRUNC(NEW.VALOR_PAGO * 100)) THEN
    EXCEPTION ZAVO_ERRO 'O valor recebido do título ' || OLD.CODIGO || ' tem fração de centavo.';
END;

RECREATE TRIGGER FIN_CARTAO_PAGO_EM_CENTAVOS FOR FIN_CARTAO
ACTIVE BEFORE UPDATE POSITION 6
AS
BEGIN
  IF (NEW.VALOR_PAGO IS DISTINCT FROM OLD.VALOR_PAGO AND NEW.VALOR_PAGO * 100 <> TRUNC(NEW.VALOR_PAGO * 100)) THEN
    EXCEPTION ZAVO_ERRO 'O valor recebido da parcela de cartão ' || OLD.CODIGO || ' tem fração de centavo.';
END;
