-- The payables of a purchase its supplier cancelled may be kept when the shop paid the supplier
-- all the same: the purchase window's "Manter Parcelas" sets their CANCELADA_FORNECEDOR back to
-- 'NAO' (the purchase stays marked and never posted; COMPRAS_CANCELADA_MARCA marks only when the
-- purchase is first marked, so a kept payable stays kept). The database's refusal names that key
-- beside "Excluir", with the same text the settlement window shows first.
RECREATE TRIGGER FIN_CTAPAGAR_CANCELADA_NAO_PAGA FOR FIN_CTAPAGAR
ACTIVE BEFORE UPDATE POSITION 8
AS
BEGIN
  IF (NEW.CANCELADA_FORNECEDOR = 'SIM' AND ((NEW.QUITADO = 'SIM' AND OLD.QUITADO IS DISTINCT FROM 'SIM')
      OR COALESCE(NEW.VALOR_PAGO, 0) > COALESCE(OLD.VALOR_PAGO, 0))) THEN
    EXCEPTION ZAVO_ERRO 'A conta a pagar ' || COALESCE(TRIM(NEW.DOCUMENTO), '') || ' é de uma compra cuja NF-e '
      || COALESCE(TRIM(NEW.NOTAFISCAL), '') || ' foi cancelada pelo fornecedor: ela não é paga. Em Compra - Nota de '
      || 'Entrada ("Procurar" a compra): se a loja pagou o fornecedor mesmo assim, mantenha as contas com "Manter '
      || 'Parcelas"; senão, exclua a compra com "Excluir", que exclui também as suas contas a pagar.';
END;

COMMIT WORK;

-- One open stock count per company. A database that holds two open counts of one company gets
-- it at the first start after one of them is finalised or deleted (the start runs this same
-- block while the index is missing); the stock count window names the counts until then.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_BALANCO_ABERTO_EMPRESA')
      AND NOT EXISTS (SELECT 1 FROM BALANCO_ESTOQUE B WHERE B.STATUS = 'ABERTO'
                      GROUP BY B.FK_EMPRESA HAVING COUNT(*) > 1)) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_BALANCO_ABERTO_EMPRESA ON BALANCO_ESTOQUE '
                   || 'COMPUTED BY (IIF(STATUS = ''ABERTO'', FK_EMPRESA, NULL))';
END;
