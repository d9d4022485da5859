-- Each computer its own terminal, and a sale's turn held by a run that can be told apart.
--
-- CONFIG_TERMINAIS.ID_COMPUTADOR: the computer a terminal's row belongs to (its machine id and full
-- host name, TdmConexao::IdentidadeComputador). Rows of older versions have none: they are keyed by
-- the short host name only, and the first computer of that name that starts adopts them (every
-- company's at once) with their open registers; a second computer of the same short name gets a
-- row of its own under a free name ("CAIXA-2"). A computer has at most one row per company.
--
-- VENDAS_EM_CONVERSA.EXECUCAO: the run of the program that took the sale's turn (a random id of
-- each run), so that a computer restarted after a power cut knows the turn is its dead run's even
-- when the new run got the same process id. Rows of older versions have none: another run's.
--
-- The index keys only rows with a computer: the many rows of older versions, without one, stay
-- side by side in a company.
--
-- A second run finds the columns and the index and leaves them.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CONFIG_TERMINAIS' AND RDB$FIELD_NAME = 'ID_COMPUTADOR')) THEN
    EXECUTE STATEMENT 'ALTER TABLE CONFIG_TERMINAIS ADD ID_COMPUTADOR VARCHAR(120)';
END;

COMMIT WORK;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_CONFIG_TERMINAIS_COMPUTADOR')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_CONFIG_TERMINAIS_COMPUTADOR ON CONFIG_TERMINAIS '
                   || 'COMPUTED BY (IIF(ID_COMPUTADOR IS NULL, NULL, EMPRESA || ''|'' || ID_COMPUTADOR))';
END;

COMMIT WORK;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'VENDAS_EM_CONVERSA' AND RDB$FIELD_NAME = 'EXECUCAO')) THEN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS_EM_CONVERSA ADD EXECUCAO VARCHAR(40)';
END;

COMMIT WORK;
