-- A sale takes items only while it is open, and a sale's money that found no register waits,
-- listed in one place, for the next opening of its operator's register.

-- An item row enters only a sale still open ('ABERTO'): an authorised, invoiced, denied or
-- cancelled sale keeps the items it was issued with, whatever path would add one. The sale's row
-- is locked with it, so a settlement that changes the sale's state waits for the item, or the
-- item for the settlement, and never slips past it. A row moved to another sale is held to the
-- same rule; the other changes of a closed sale's rows (its taxes, its cancellation) are not.
RECREATE TRIGGER VENDAS_ITENS_VENDA_ABERTA FOR VENDAS_ITENS
ACTIVE BEFORE INSERT OR UPDATE POSITION 5
AS
DECLARE VARIABLE SITUACAO VARCHAR(30);
BEGIN
  IF (UPDATING) THEN
    IF (NEW.CODIGO IS NOT DISTINCT FROM OLD.CODIGO) THEN
      EXIT;
  SITUACAO = NULL;
  SELECT STATUS FROM VENDAS WHERE CODIGO = NEW.CODIGO WITH LOCK INTO :SITUACAO;
  IF (ROW_COUNT = 0) THEN
    EXIT;
  IF (SITUACAO IS DISTINCT FROM 'ABERTO') THEN
    EXCEPTION ZAVO_ERRO 'A venda ' || NEW.CODIGO || ' não está mais aberta (situação '
      || COALESCE(TRIM(SITUACAO), '') || '): nenhum item entra nela.';
END;

-- The movements of a sale are looked for by the sale.
CREATE INDEX IDX_CAIXA_MOVIMENTO_VENDA ON CAIXA_MOVIMENTO (ID_VENDA);

-- The sales whose money waits for a register: a sale in force (VIEW_VENDAS_VIGENTES) that owes
-- its payment to a register and has no movement there yet, because the register it was meant
-- for had closed when it was concluded (or a crash cut its posting off). A counter's sale owes
-- what it received; an NF-e owes its total when its payment method is one the register takes
-- (cash, cards, cheque; a PIX goes to the bank, instalments and bank slips to the receivables).
-- CAIXA_ABERTO tells whether the register the sale names is still open.
CREATE OR ALTER VIEW VIEW_VENDAS_AGUARDANDO_CAIXA (CODIGO, EMPRESA, ID_USUARIO, ID_CAIXA, NOME_TERMINAL, TIPO_NF,
  EMISSAO, TOTAL_NF, CAIXA_ABERTO) AS
SELECT V.CODIGO, V.EMPRESA, V.ID_USUARIO, V.ID_CAIXA, V.NOME_TERMINAL, V.TIPO_NF, V.EMISSAO, V.TOTAL_NF,
  IIF(EXISTS (SELECT 1 FROM CAIXA C WHERE C.ID = V.ID_CAIXA AND C.EMPRESA = V.EMPRESA AND C.STATUS = 'ABERTO'),
      'SIM', 'NAO')
FROM VENDAS V
WHERE EXISTS (SELECT 1 FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = V.CODIGO)
  AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO)
  AND ((V.TIPO_NF IN ('PDV', 'NFCE') AND COALESCE(V.VALORRECEBIDO, 0) > 0)
    OR (V.TIPO_NF = 'NFE' AND COALESCE(V.TOTAL_NF, 0) > 0
        AND EXISTS (SELECT 1 FROM CAD_FORMAPAGTO F WHERE F.CODIGO = V.ID_FORMAPAGTO
                    AND UPPER(TRIM(F.TIPO_PAGAMENTO)) IN ('FPDINHEIRO', 'FPCARTAODEBITO', 'FPCARTAOCREDITO', 'FPCHEQUE'))));
