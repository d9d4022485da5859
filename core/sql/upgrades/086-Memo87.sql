-- A cancellation the authority registered is recorded first and alone: the sale's marks, the
-- event's code and protocol and the processed event itself (CANCELAMENTO_XML, the procEventoNFe
-- as the authority gave it) commit in one transaction of their own, with a row of
-- ESTORNOS_AGUARDANDO_CAIXA that says the rest is still to do (CANCELAMENTO_A_CONCLUIR 'SIM').
-- What follows from it commits after, never undoing it: first the stock the sale took out, its
-- order and its open titles (the row's mark cleared in that commit), then its money, as a denial's
-- refund (the row deleted in that commit). When no register can take the cash back, or a failure
-- or a kill comes in between, the row stays: the sale is cancelled and listed with the refunds
-- that wait (the NFC-e list's "Aguardando Caixa", the NF-e list's "Cancelada" tab with "Lançar no
-- Caixa | F10"), and its user's next register opening, or that key, finishes it once. A row an
-- older version wrote (a denial's refund) has no mark: nothing of it is still to do but the money.
-- Each column is added once: a second run finds it and leaves it.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ESTORNOS_AGUARDANDO_CAIXA'
                  AND RDB$FIELD_NAME = 'CANCELAMENTO_A_CONCLUIR')) THEN
    EXECUTE STATEMENT 'ALTER TABLE ESTORNOS_AGUARDANDO_CAIXA ADD CANCELAMENTO_A_CONCLUIR VARCHAR(3)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'VENDAS'
                  AND RDB$FIELD_NAME = 'CANCELAMENTO_XML')) THEN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS ADD CANCELAMENTO_XML BLOB SUB_TYPE TEXT';
END;

COMMIT WORK;

-- The refund row of a cancellation is deleted only by the step that hands the money back, and
-- that step comes after the stock, the order and the titles: a row still marked is never deleted.
RECREATE TRIGGER ESTORNOS_AGUARDANDO_CONCLUSAO FOR ESTORNOS_AGUARDANDO_CAIXA
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  IF (COALESCE(OLD.CANCELAMENTO_A_CONCLUIR, 'NAO') = 'SIM') THEN
    EXCEPTION ZAVO_ERRO 'O cancelamento da venda ' || OLD.ID_VENDA || ' ainda não devolveu o estoque nem cancelou os '
      || 'títulos e o pedido: o estorno do pagamento vem depois disso.';
END;

COMMIT WORK;

-- Two situations more, each a cancelled sale whose refund (and, after a failure, the rest of its
-- cancellation) waits for a register: after its authorisation (printed with the cancelled layout)
-- or before any. The lines after them keep their answers and move down.
UPDATE OR INSERT INTO VENDAS_SITUACOES (SITUACAO, ORDEM, SEGURA_PEDIDO, VIGENTE, DOCUMENTO, TRANSMITIVEL, AGUARDA_FECHAMENTO,
  AGUARDA_CAIXA, AGUARDA_ESTORNO, ENCERRADA, DESCRICAO) VALUES ('CANCELADA_AUTORIZADA_ESTORNO_AGUARDANDO', 16, 'NAO', 'NAO', 'CANCELADO', 'NAO', 'NAO', 'NAO', 'SIM', 'SIM', 'Cancelada depois de autorizada, estorno aguardando caixa') MATCHING (SITUACAO);
UPDATE OR INSERT INTO VENDAS_SITUACOES (SITUACAO, ORDEM, SEGURA_PEDIDO, VIGENTE, DOCUMENTO, TRANSMITIVEL, AGUARDA_FECHAMENTO,
  AGUARDA_CAIXA, AGUARDA_ESTORNO, ENCERRADA, DESCRICAO) VALUES ('CANCELADA_ESTORNO_AGUARDANDO', 17, 'NAO', 'NAO', 'NENHUM', 'NAO', 'NAO', 'NAO', 'SIM', 'SIM', 'Cancelada, estorno aguardando caixa') MATCHING (SITUACAO);
UPDATE VENDAS_SITUACOES SET ORDEM = 18 WHERE SITUACAO = 'INUTILIZADA';
UPDATE VENDAS_SITUACOES SET ORDEM = 19 WHERE SITUACAO = 'OUTRA';

COMMIT WORK;

-- The reading of upgrade 080, the cancelled branch now telling whether the sale's refund waits.
CREATE OR ALTER VIEW VIEW_VENDAS_SITUACAO (CODIGO, EMPRESA, SITUACAO, SEGURA_PEDIDO, VIGENTE, DOCUMENTO,
  TRANSMITIVEL, AGUARDA_FECHAMENTO, AGUARDA_CAIXA, AGUARDA_ESTORNO, ENCERRADA) AS
SELECT X.CODIGO, X.EMPRESA, T.SITUACAO, T.SEGURA_PEDIDO, T.VIGENTE, T.DOCUMENTO, T.TRANSMITIVEL,
  T.AGUARDA_FECHAMENTO, T.AGUARDA_CAIXA, T.AGUARDA_ESTORNO, T.ENCERRADA
FROM (SELECT V.CODIGO, V.EMPRESA,
  CASE
    WHEN TRIM(COALESCE(V.NFE_SITUACAOCODIGO, '')) IN ('110', '301', '302') OR TRIM(COALESCE(V.STATUS, '')) = 'DENEGADO'
      OR TRIM(COALESCE(V.NFE_PROTOCOLO_DENEGACAO, '')) <> ''
      THEN IIF(EXISTS (SELECT 1 FROM ESTORNOS_AGUARDANDO_CAIXA E WHERE E.ID_VENDA = V.CODIGO),
               'DENEGADA_ESTORNO_AGUARDANDO', 'DENEGADA')
    WHEN TRIM(COALESCE(V.STATUS, '')) = 'CANCELADO' OR TRIM(COALESCE(V.OPERACAO, '')) = 'CANCELADO'
      OR TRIM(COALESCE(V.NFE_SITUACAOCODIGO, '')) IN ('3', '101', '135', '155')
      THEN IIF(TRIM(COALESCE(V.NFE_SITUACAOCODIGO, '')) IN ('100', '150') OR TRIM(COALESCE(V.NFE_PROTOCOLOUSO, '')) <> ''
               OR TRIM(COALESCE(V.NFE_TRANSMITIDO, '')) = 'SIM',
               IIF(EXISTS (SELECT 1 FROM ESTORNOS_AGUARDANDO_CAIXA E WHERE E.ID_VENDA = V.CODIGO),
                   'CANCELADA_AUTORIZADA_ESTORNO_AGUARDANDO', 'CANCELADA_AUTORIZADA'),
               IIF(EXISTS (SELECT 1 FROM ESTORNOS_AGUARDANDO_CAIXA E WHERE E.ID_VENDA = V.CODIGO),
                   'CANCELADA_ESTORNO_AGUARDANDO', 'CANCELADA'))
    WHEN TRIM(COALESCE(V.STATUS, '')) = 'FATURADO' AND TRIM(COALESCE(V.NFE_TRANSMITIDO, '')) = 'NAO' THEN 'FATURADA'
    WHEN TRIM(COALESCE(V.STATUS, '')) = 'AGUARDANDO_SEFAZ' THEN 'AGUARDANDO_SEFAZ'
    WHEN TRIM(COALESCE(V.TIPO_NF, '')) = 'NFE' THEN
      CASE
        WHEN TRIM(COALESCE(V.STATUS, '')) = 'FECHADO' THEN
          CASE
            WHEN TRIM(COALESCE(V.NFE_SITUACAOCODIGO, '')) IN ('100', '150') OR TRIM(COALESCE(V.NFE_PROTOCOLOUSO, '')) <> ''
              THEN 'NFE_FECHADA'
            WHEN TRIM(COALESCE(V.NFE_SITUACAOCODIGO, '')) = '7' THEN 'NFE_FECHADA_CONTINGENCIA'
            ELSE 'NFE_FECHADA_SEM_PROTOCOLO'
          END
        WHEN TRIM(COALESCE(V.NFE_SITUACAOCODIGO, '')) IN ('100', '150') OR TRIM(COALESCE(V.NFE_PROTOCOLOUSO, '')) <> ''
          OR TRIM(COALESCE(V.STATUS, '')) = 'TRANSMITIDO' THEN 'NFE_AUTORIZADA_A_FECHAR'
        WHEN TRIM(COALESCE(V.NFE_SITUACAOCODIGO, '')) = '7' OR TRIM(COALESCE(V.STATUS, '')) = 'CONTIGENCIA'
          THEN 'NFE_CONTINGENCIA_A_FECHAR'
        WHEN TRIM(COALESCE(V.NFE_SITUACAOCODIGO, '')) = '5' THEN 'INUTILIZADA'
        WHEN TRIM(COALESCE(V.STATUS, '')) IN ('', 'ABERTO', 'NAO') THEN 'RASCUNHO'
        ELSE 'OUTRA'
      END
    WHEN TRIM(COALESCE(V.STATUS, '')) = 'TRANSMITIDO' AND TRIM(COALESCE(V.NFE_TRANSMITIDO, '')) = 'SIM'
      THEN 'NFCE_AUTORIZADA'
    WHEN TRIM(COALESCE(V.STATUS, '')) = 'CONTIGENCIA' AND TRIM(COALESCE(V.NFE_TRANSMITIDO, '')) = 'OFFLINE'
      THEN 'NFCE_CONTINGENCIA'
    WHEN TRIM(COALESCE(V.NFE_SITUACAOCODIGO, '')) = 'I' THEN 'INUTILIZADA'
    WHEN TRIM(COALESCE(V.STATUS, '')) = 'ABERTO' THEN 'ABERTA'
    ELSE 'OUTRA'
  END AS SITUACAO
  FROM VENDAS V) X
JOIN VENDAS_SITUACOES T ON T.SITUACAO = X.SITUACAO;
