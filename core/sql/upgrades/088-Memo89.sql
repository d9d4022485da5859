-- Who holds a sale's turn with the tax authority. A terminal asking the authority about a sale
-- (a send, a resend, a recovery, a situation query, the settling of a sale given up, a
-- cancellation) holds the sale's row of NFE_ENVIO_EM_CURSO (050) locked by a transaction of its
-- own until the answer is recorded, and never the sale's row itself; another terminal meeting that
-- lock is told at once who holds it and what it does, read from this table, which the holder
-- writes and commits right after it took the turn. A row left by a program that died stays until
-- the next holder writes over it; the lock itself ends with the dead attachment.
-- Created once: a second run finds the table and leaves it.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VENDAS_EM_CONVERSA')) THEN
    EXECUTE STATEMENT 'CREATE TABLE VENDAS_EM_CONVERSA (ID_VENDA INTEGER NOT NULL, TERMINAL VARCHAR(60), ACAO VARCHAR(60), INICIO TIMESTAMP, CONSTRAINT PK_VENDAS_EM_CONVERSA PRIMARY KEY (ID_VENDA))';
END;
