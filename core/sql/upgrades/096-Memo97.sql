-- Every answer of the authority reaches a record, and no raw column decides.
--
-- A row an older version left that reads as no situation of the table ('OUTRA', "Sem efeito": an
-- NFC-e the previous version's "Reenviar Todas" marked STATUS 'NAO', NFE_TRANSMITIDO 'OFFLINE')
-- may stand authorised or denied at the authority: the lists' recovery asks the authority and
-- records what it holds. Two moves of the table (core/TTransicaoVenda, in the same order): the
-- authorisation found by the recovery, and the denial.
--
-- The item guard of 073 (095's words) asks the sale's situation whether it takes items
-- (VENDAS_SITUACOES.TOMA_PAGAMENTOS: a sale open at a counter, an NF-e draft, whatever its older
-- status), never the raw STATUS: a counter sale denied by its code alone takes no item, and an
-- older draft whose STATUS is NULL or blank takes its items. The sale's row is locked first, as
-- before.
--
-- A table's rows and a trigger only: a second run changes nothing.
UPDATE OR INSERT INTO VENDAS_TRANSICOES (DE, PARA, OPERACAO, ORDEM) VALUES ('OUTRA', 'NFCE_AUTORIZADA', 'TRANSMISSAO', 37) MATCHING (DE, PARA, OPERACAO);
UPDATE OR INSERT INTO VENDAS_TRANSICOES (DE, PARA, OPERACAO, ORDEM) VALUES ('OUTRA', 'DENEGADA', 'DENEGACAO', 38) MATCHING (DE, PARA, OPERACAO);

COMMIT WORK;

RECREATE TRIGGER VENDAS_ITENS_VENDA_ABERTA FOR VENDAS_ITENS
ACTIVE BEFORE INSERT OR UPDATE POSITION 5
AS
DECLARE VARIABLE TRAVADA INTEGER;
DECLARE VARIABLE SITUACAO VARCHAR(40);
DECLARE VARIABLE TOMA VARCHAR(3);
DECLARE VARIABLE DESCRICAO VARCHAR(80) CHARACTER SET UTF8;
BEGIN
  IF (UPDATING) THEN
    IF (NEW.CODIGO IS NOT DISTINCT FROM OLD.CODIGO) THEN
      EXIT;
  TRAVADA = NULL;
  SELECT CODIGO FROM VENDAS WHERE CODIGO = NEW.CODIGO WITH LOCK INTO :TRAVADA;
  IF (TRAVADA IS NULL) THEN
    EXIT;
  SITUACAO = NULL;
  TOMA = NULL;
  DESCRICAO = NULL;
  SELECT S.SITUACAO, T.TOMA_PAGAMENTOS, T.DESCRICAO FROM VIEW_VENDAS_SITUACAO S
    LEFT JOIN VENDAS_SITUACOES T ON T.SITUACAO = S.SITUACAO WHERE S.CODIGO = NEW.CODIGO
    INTO :SITUACAO, :TOMA, :DESCRICAO;
  IF (TOMA IS DISTINCT FROM 'SIM') THEN
    EXCEPTION ZAVO_ERRO 'A venda ' || NEW.CODIGO || ' não está mais aberta ('
      || COALESCE(DESCRICAO, TRIM(SITUACAO), '') || '): nenhum item entra nela.';
END;

COMMIT WORK;
