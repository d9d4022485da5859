-- A denial is stored as the authority gave it, whatever the registers; what it does to a
-- concluded sale's money (the cancellation's reversal: open receivables cancelled, movements out
-- of force, the cash a closed register counted handed back from an open one, the PIX debited)
-- follows in a transaction of its own. Until that step commits, the denied sale has a row here:
-- written with the denial, deleted by the step that reverses its money, so the reversal runs once
-- whoever finishes it (the next register opening of the user who met the denial, or "F9 | Lançar
-- no Caixa" of the NFC-e list's "Aguardando Caixa" tab). ID_USUARIO is that user; DATA when the
-- denial was stored.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ESTORNOS_AGUARDANDO_CAIXA')) THEN
    EXECUTE STATEMENT 'CREATE TABLE ESTORNOS_AGUARDANDO_CAIXA (ID_VENDA INTEGER NOT NULL, EMPRESA INTEGER NOT NULL, ID_USUARIO INTEGER NOT NULL, DATA TIMESTAMP NOT NULL, CONSTRAINT PK_ESTORNOS_AGUARDANDO_CAIXA PRIMARY KEY (ID_VENDA), CONSTRAINT FK_ESTORNOS_AGUARDANDO_VENDA FOREIGN KEY (ID_VENDA) REFERENCES VENDAS (CODIGO))';
END;
