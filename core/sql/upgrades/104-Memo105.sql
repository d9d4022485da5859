-- A payable of a purchase its supplier cancelled is refused at settlement while it is open,
-- however it became open again: a payment reversed after the cancellation reopens it marked, as
-- COMPRAS_CANCELADA_MARCA marks the purchase's open payables (a payable kept with "Manter
-- Parcelas" and reversed is marked again: the shop keeps it again with the same key). The refusal
-- names the key the purchase window offers in the purchase's state: "Excluir" for a purchase
-- never posted, "Estornar" first for one posted before the cancellation arrived (a posted
-- purchase cannot be deleted).
RECREATE TRIGGER FIN_CTAPAGAR_CANCELADA_NAO_PAGA FOR FIN_CTAPAGAR
ACTIVE BEFORE UPDATE POSITION 8
AS
BEGIN
  IF (OLD.QUITADO = 'SIM' AND COALESCE(NEW.QUITADO, 'NAO') <> 'SIM' AND NEW.CANCELADA_FORNECEDOR IS DISTINCT FROM 'SIM'
      AND EXISTS (SELECT 1 FROM COMPRAS C WHERE C.CODIGO = NEW.IDCOMPRA AND C.CANCELADA_FORNECEDOR = 'SIM')) THEN
    NEW.CANCELADA_FORNECEDOR = 'SIM';
  IF (NEW.CANCELADA_FORNECEDOR = 'SIM' AND ((NEW.QUITADO = 'SIM' AND OLD.QUITADO IS DISTINCT FROM 'SIM')
      OR COALESCE(NEW.VALOR_PAGO, 0) > COALESCE(OLD.VALOR_PAGO, 0))) THEN
    EXCEPTION ZAVO_ERRO 'A conta a pagar ' || COALESCE(TRIM(NEW.DOCUMENTO), '') || ' é de uma compra cuja NF-e '
      || COALESCE(TRIM(NEW.NOTAFISCAL), '') || ' foi cancelada pelo fornecedor: ela não é paga. Em Compra - Nota de '
      || 'Entrada ("Procurar" a compra): se a loja pagou o fornecedor mesmo assim, mantenha as contas com "Manter '
      || 'Parcelas"; senão, '
      || TRIM(IIF(EXISTS (SELECT 1 FROM COMPRAS C WHERE C.CODIGO = NEW.IDCOMPRA AND C.ATUALIZADO = 'SIM'),
                  'estorne a compra com "Estornar" e depois exclua-a com "Excluir"', 'exclua a compra com "Excluir"'))
      || ', que exclui também as suas contas a pagar.';
END;

COMMIT WORK;
