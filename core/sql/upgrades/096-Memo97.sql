-- Every answer of the authority reaches a record, and no raw column decides.
--
-- A row an older version left that reads as no situation of the table ('OUTRA', "Sem efeito": an
-- NFC-e the previous version's "Reenviar Todas" marked STATUS 'NAO', NFE_TRANSMITIDO 'OFFLINE')
-- may stand authorised or denied at the authority: the lists' recovery asks the authority and
-- records what it holds. Two moves of the table (core/TTransicaoVenda, in the same order): the
-- authorisation found by the recovery, and the denial.
--
-- A table's rows only: a second run changes nothing.
UPDATE OR INSERT INTO VENDAS_TRANSICOES (DE, PARA, OPERACAO, ORDEM) VALUES ('OUTRA', 'NFCE_AUTORIZADA', 'TRANSMISSAO', 37) MATCHING (DE, PARA, OPERACAO);
UPDATE OR INSERT INTO VENDAS_TRANSICOES (DE, PARA, OPERACAO, ORDEM) VALUES ('OUTRA', 'DENEGADA', 'DENEGACAO', 38) MATCHING (DE, PARA, OPERACAO);

COMMIT WORK;
