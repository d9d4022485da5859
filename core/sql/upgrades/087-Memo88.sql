-- A sale's payment rows change only while its situation takes payments. Its receivables
-- (FIN_CTARECEBER naming it: store-credit instalments, the down payment, cheques) and its card rows
-- (FIN_CARTAO) are written by the counter's payment dialog and the NF-e wizard's payment tab while
-- the sale is open at a counter or an NF-e draft, under the sale's row lock; once the sale was
-- concluded, authorised, given up or sent, no path may add one or take one away. The program asks
-- it of every writer first (core/TPagamentosVenda); these triggers refuse what got past a window,
-- as VENDAS_ITENS_VENDA_ABERTA (073) refuses an item.
--
-- VIEW_VENDAS_PAGAMENTOS gives each sale its situation (VIEW_VENDAS_SITUACAO, 080, 083) and two answers:
-- TOMA_PAGAMENTOS, the situation table's answer whether a payment row may enter it (the counter's open sale, the NF-e draft), and
-- LARGA_PAGAMENTOS, whether one may leave it: a sale that takes payments; a sale given up at the
-- counter whose document's outcome is still to be asked (its payments are discarded with it, and a
-- sale the authority does not hold is deleted with its rows); and a sale that left force for good
-- (ENCERRADA: cancelled or denied), whose cancellation and denial remove its open card rows and
-- cancel its open titles as their own transitions. The triggers ask nothing else of the sale, so
-- that the one place to read these answers is this view.
--
-- Not payment rows, and let through: a row naming no sale (or a sale gone), and the remainder of a
-- partial settlement (COMPLEMENTAR = 'SIM'), which carries its title's sale only so that the
-- figures count it with that sale. A row moved to another sale leaves the one and enters the
-- other; the other updates (a settlement, a cancellation's 'CENCELADO') are the receivables' own
-- triggers' business (045, 067, 082, 084).
--
-- Rows an older version wrote stay as they are and read as before. A second run changes nothing.
CREATE OR ALTER VIEW VIEW_VENDAS_PAGAMENTOS (CODIGO, SITUACAO, TOMA_PAGAMENTOS, LARGA_PAGAMENTOS) AS
SELECT S.CODIGO, S.SITUACAO,
  (SELECT T.TOMA_PAGAMENTOS FROM VENDAS_SITUACOES T WHERE T.SITUACAO = S.SITUACAO),
  IIF(S.SITUACAO IN ('ABERTA', 'RASCUNHO', 'AGUARDANDO_SEFAZ') OR S.ENCERRADA = 'SIM', 'SIM', 'NAO')
FROM VIEW_VENDAS_SITUACAO S;

COMMIT WORK;

-- The sale's row is locked first, as every writer of its payments locks it, so a state change of
-- the sale waits for the row, or the row for the state change, and never slips past it. A row
-- moved to another sale (its IDVENDA changed) leaves the one and enters the other.
RECREATE TRIGGER FIN_CTARECEBER_VENDA_PAGAMENTOS FOR FIN_CTARECEBER
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 7
AS
DECLARE VARIABLE VENDA INTEGER;
DECLARE VARIABLE ENTRA SMALLINT;
DECLARE VARIABLE PASSO SMALLINT;
DECLARE VARIABLE TRAVADA INTEGER;
DECLARE VARIABLE SITUACAO VARCHAR(40);
DECLARE VARIABLE TOMA VARCHAR(3);
DECLARE VARIABLE LARGA VARCHAR(3);
BEGIN
  IF (UPDATING) THEN
    IF (NEW.IDVENDA IS NOT DISTINCT FROM OLD.IDVENDA) THEN
      EXIT;
  PASSO = 0;
  WHILE (PASSO < 2) DO
  BEGIN
    VENDA = NULL;
    IF (PASSO = 0 AND NOT INSERTING AND COALESCE(OLD.COMPLEMENTAR, 'NAO') <> 'SIM') THEN
    BEGIN
      VENDA = OLD.IDVENDA;
      ENTRA = 0;
    END
    IF (PASSO = 1 AND NOT DELETING AND COALESCE(NEW.COMPLEMENTAR, 'NAO') <> 'SIM') THEN
    BEGIN
      VENDA = NEW.IDVENDA;
      ENTRA = 1;
    END
    PASSO = PASSO + 1;
    IF (VENDA IS NOT NULL) THEN
    BEGIN
      TRAVADA = NULL;
      SELECT CODIGO FROM VENDAS WHERE CODIGO = :VENDA WITH LOCK INTO :TRAVADA;
      IF (TRAVADA IS NOT NULL) THEN
      BEGIN
        SELECT SITUACAO, TOMA_PAGAMENTOS, LARGA_PAGAMENTOS FROM VIEW_VENDAS_PAGAMENTOS WHERE CODIGO = :VENDA
          INTO :SITUACAO, :TOMA, :LARGA;
        IF (ENTRA = 1 AND TOMA IS DISTINCT FROM 'SIM') THEN
          EXCEPTION ZAVO_ERRO 'A venda ' || VENDA || ' não recebe mais pagamentos (situação '
            || COALESCE(SITUACAO, '') || '): nenhum título ou cheque entra nela.';
        IF (ENTRA = 0 AND LARGA IS DISTINCT FROM 'SIM') THEN
          EXCEPTION ZAVO_ERRO 'A venda ' || VENDA || ' não recebe mais pagamentos (situação '
            || COALESCE(SITUACAO, '') || '): nenhum título ou cheque dela é excluído.';
      END
    END
  END
END;

RECREATE TRIGGER FIN_CARTAO_VENDA_PAGAMENTOS FOR FIN_CARTAO
ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 7
AS
DECLARE VARIABLE VENDA INTEGER;
DECLARE VARIABLE ENTRA SMALLINT;
DECLARE VARIABLE PASSO SMALLINT;
DECLARE VARIABLE TRAVADA INTEGER;
DECLARE VARIABLE SITUACAO VARCHAR(40);
DECLARE VARIABLE TOMA VARCHAR(3);
DECLARE VARIABLE LARGA VARCHAR(3);
BEGIN
  IF (UPDATING) THEN
    IF (NEW.IDVENDA IS NOT DISTINCT FROM OLD.IDVENDA) THEN
      EXIT;
  PASSO = 0;
  WHILE (PASSO < 2) DO
  BEGIN
    VENDA = NULL;
    IF (PASSO = 0 AND NOT INSERTING) THEN
    BEGIN
      VENDA = OLD.IDVENDA;
      ENTRA = 0;
    END
    IF (PASSO = 1 AND NOT DELETING) THEN
    BEGIN
      VENDA = NEW.IDVENDA;
      ENTRA = 1;
    END
    PASSO = PASSO + 1;
    IF (VENDA IS NOT NULL) THEN
    BEGIN
      TRAVADA = NULL;
      SELECT CODIGO FROM VENDAS WHERE CODIGO = :VENDA WITH LOCK INTO :TRAVADA;
      IF (TRAVADA IS NOT NULL) THEN
      BEGIN
        SELECT SITUACAO, TOMA_PAGAMENTOS, LARGA_PAGAMENTOS FROM VIEW_VENDAS_PAGAMENTOS WHERE CODIGO = :VENDA
          INTO :SITUACAO, :TOMA, :LARGA;
        IF (ENTRA = 1 AND TOMA IS DISTINCT FROM 'SIM') THEN
          EXCEPTION ZAVO_ERRO 'A venda ' || VENDA || ' não recebe mais pagamentos (situação '
            || COALESCE(SITUACAO, '') || '): nenhuma parcela de cartão entra nela.';
        IF (ENTRA = 0 AND LARGA IS DISTINCT FROM 'SIM') THEN
          EXCEPTION ZAVO_ERRO 'A venda ' || VENDA || ' não recebe mais pagamentos (situação '
            || COALESCE(SITUACAO, '') || '): nenhuma parcela de cartão dela é excluída.';
      END
    END
  END
END;

COMMIT WORK;
