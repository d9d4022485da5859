-- A remainder knows the title it came from. The remainder of a partial settlement
-- (COMPLEMENTAR 'SIM') records in ID_TITULO_ORIGEM the code of the settled title whose unpaid
-- rest it carries, and the reversal of that title finds it by this link alone: document, date
-- and party repeat (a supplier's invoices all have an instalment "001"), the link does not. A
-- receivable's remainder also carries its title's sale (IDVENDA), so every cancellation of the
-- sale treats it as it treats the sale's other titles.
-- Added once: a second run finds the columns and leaves them. This kind of script ends a
-- statement at every line ending in a semicolon, so each block's inner statement shares its line
-- with the closing END.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'FIN_CTAPAGAR' AND RDB$FIELD_NAME = 'ID_TITULO_ORIGEM')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FIN_CTAPAGAR ADD ID_TITULO_ORIGEM INTEGER'; END;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'FIN_CTARECEBER' AND RDB$FIELD_NAME = 'ID_TITULO_ORIGEM')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FIN_CTARECEBER ADD ID_TITULO_ORIGEM INTEGER'; END;

-- The statements below read the new columns, which Firebird knows only once they are committed.
COMMIT WORK;

-- The existing remainders are linked where the link is certain: exactly one settled title of
-- the remainder's company, date, party and document (the remainder's without its "-[P]" or
-- "-(P)") and no other remainder claiming that same title. The rest stay unlinked and are
-- listed by VIEW_COMPLEMENTARES_SEM_ORIGEM below.
UPDATE FIN_CTAPAGAR P SET P.ID_TITULO_ORIGEM = (
  SELECT MAX(O.CODIGO) FROM FIN_CTAPAGAR O
  WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA AND O.FORNECEDOR = P.FORNECEDOR
    AND O.DOCUMENTO || '-[P]' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO)
WHERE P.COMPLEMENTAR = 'SIM' AND P.ID_TITULO_ORIGEM IS NULL
  AND (SELECT COUNT(*) FROM FIN_CTAPAGAR O
       WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA AND O.FORNECEDOR = P.FORNECEDOR
         AND O.DOCUMENTO || '-[P]' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO) = 1
  AND (SELECT COUNT(*) FROM FIN_CTAPAGAR Q
       WHERE Q.COMPLEMENTAR = 'SIM' AND Q.EMPRESA = P.EMPRESA AND Q.DATA = P.DATA
         AND Q.FORNECEDOR = P.FORNECEDOR AND Q.DOCUMENTO = P.DOCUMENTO) = 1;

UPDATE FIN_CTARECEBER P SET P.ID_TITULO_ORIGEM = (
  SELECT MAX(O.CODIGO) FROM FIN_CTARECEBER O
  WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA
    AND COALESCE(O.CLIENTE, 0) = COALESCE(P.CLIENTE, 0) AND COALESCE(O.VENDEDOR, 0) = COALESCE(P.VENDEDOR, 0)
    AND O.DOCUMENTO || '-(P)' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO)
WHERE P.COMPLEMENTAR = 'SIM' AND P.ID_TITULO_ORIGEM IS NULL
  AND (SELECT COUNT(*) FROM FIN_CTARECEBER O
       WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA
         AND COALESCE(O.CLIENTE, 0) = COALESCE(P.CLIENTE, 0) AND COALESCE(O.VENDEDOR, 0) = COALESCE(P.VENDEDOR, 0)
         AND O.DOCUMENTO || '-(P)' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO) = 1
  AND (SELECT COUNT(*) FROM FIN_CTARECEBER Q
       WHERE Q.COMPLEMENTAR = 'SIM' AND Q.EMPRESA = P.EMPRESA AND Q.DATA = P.DATA
         AND COALESCE(Q.CLIENTE, 0) = COALESCE(P.CLIENTE, 0) AND COALESCE(Q.VENDEDOR, 0) = COALESCE(P.VENDEDOR, 0)
         AND Q.DOCUMENTO = P.DOCUMENTO) = 1;

-- A linked receivable's remainder belongs to its title's sale.
UPDATE FIN_CTARECEBER P SET P.IDVENDA = (SELECT O.IDVENDA FROM FIN_CTARECEBER O WHERE O.CODIGO = P.ID_TITULO_ORIGEM)
WHERE P.ID_TITULO_ORIGEM IS NOT NULL AND P.IDVENDA IS NULL;

-- A title has at most one remainder at a time: a second one for the same title is refused.
CREATE UNIQUE INDEX UNQ_FIN_CTAPAGAR_ORIGEM ON FIN_CTAPAGAR (ID_TITULO_ORIGEM);
CREATE UNIQUE INDEX UNQ_FIN_CTARECEBER_ORIGEM ON FIN_CTARECEBER (ID_TITULO_ORIGEM);

-- The remainders whose title the upgrade could not tell for certain. Their titles' reversal does
-- not remove them: the office checks each one by hand (TABELA 'PAGAR' or 'RECEBER', PESSOA the
-- supplier or customer, CANDIDATOS the settled titles it could belong to).
CREATE OR ALTER VIEW VIEW_COMPLEMENTARES_SEM_ORIGEM (TABELA, CODIGO, EMPRESA, PESSOA, DATA, DOCUMENTO, VALOR,
  QUITADO, CANDIDATOS) AS
SELECT 'PAGAR', P.CODIGO, P.EMPRESA, P.FORNECEDOR, P.DATA, P.DOCUMENTO, P.VALOR, COALESCE(P.QUITADO, 'NAO'),
  (SELECT COUNT(*) FROM FIN_CTAPAGAR O
   WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA AND O.FORNECEDOR = P.FORNECEDOR
     AND O.DOCUMENTO || '-[P]' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO)
FROM FIN_CTAPAGAR P
WHERE P.COMPLEMENTAR = 'SIM' AND P.ID_TITULO_ORIGEM IS NULL
UNION ALL
SELECT 'RECEBER', P.CODIGO, P.EMPRESA, P.CLIENTE, P.DATA, P.DOCUMENTO, P.VALOR, COALESCE(P.QUITADO, 'NAO'),
  (SELECT COUNT(*) FROM FIN_CTARECEBER O
   WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA
     AND COALESCE(O.CLIENTE, 0) = COALESCE(P.CLIENTE, 0) AND COALESCE(O.VENDEDOR, 0) = COALESCE(P.VENDEDOR, 0)
     AND O.DOCUMENTO || '-(P)' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO)
FROM FIN_CTARECEBER P
WHERE P.COMPLEMENTAR = 'SIM' AND P.ID_TITULO_ORIGEM IS NULL;

-- The card rows the office may settle: those of a sale in force (VIEW_VENDAS_VIGENTES, the one
-- rule of which sales count) and those of no sale. A sale still at a counter's payment screen,
-- a draft or a cancelled sale offers none: its rows may still be deleted or rewritten there.
CREATE OR ALTER VIEW VIEW_FIN_CARTAO_VIGENTE (CODIGO, EMPRESA, IDVENDA) AS
SELECT C.CODIGO, C.EMPRESA, C.IDVENDA
FROM FIN_CARTAO C
WHERE C.IDVENDA IS NULL
   OR EXISTS (SELECT 1 FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = C.IDVENDA);
