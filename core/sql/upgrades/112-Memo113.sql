-- An NFC-e the previous version's "Reenviar Todas" sent and never heard back about
-- ('NFCE_ENVIADA_SEM_RESPOSTA', upgrade 100) that the authority, asked by "F4 | Recuperar", does
-- not hold (217) was never received: it goes back to the off-line NFC-e waiting to be sent
-- ('NFCE_CONTINGENCIA', STATUS 'CONTIGENCIA', NFE_TRANSMITIDO 'OFFLINE'), by the query's own
-- operation, so that "F5 | Transmitir" sends it. The move is written once; a second run finds it.
UPDATE OR INSERT INTO VENDAS_TRANSICOES (DE, PARA, OPERACAO, ORDEM) VALUES ('NFCE_ENVIADA_SEM_RESPOSTA', 'NFCE_CONTINGENCIA', 'CONSULTA', 39) MATCHING (DE, PARA, OPERACAO);

COMMIT WORK;
