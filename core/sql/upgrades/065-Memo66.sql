-- A remainder keeps its title's chart-of-accounts entry. The complementary title of a partial
-- settlement was written with the classification text (PLANO_CONTAS) alone, and settling it wrote
-- the settlement window's empty entry as NULL: the income statement counts a paid title by its
-- entry (ID_PLANO_CONTA), so every payment of a remainder was missing from it. The program now
-- writes the entry with the remainder and keeps it at the settlement.
--
-- The remainders written before get the entry of the title their link (ID_TITULO_ORIGEM) names,
-- a remainder of a remainder climbing to the first title that has one; those without a
-- classification take their title's, else their entry's. A remainder settled with an entry picked
-- by hand keeps it. A second run finds nothing to change. What cannot be known stays NULL and is
-- listed by VIEW_COMPLEMENTARES_SEM_CONTA below: the remainders with no link (their title could
-- not be told, see VIEW_COMPLEMENTARES_SEM_ORIGEM) and those whose titles had no entry either.
-- This kind of script ends a block only at an "END;" of its own line.
EXECUTE BLOCK AS
DECLARE VARIABLE N INTEGER = 1;
BEGIN
  WHILE (N > 0) DO
  BEGIN
    UPDATE FIN_CTAPAGAR P SET
      P.ID_PLANO_CONTA = (SELECT O.ID_PLANO_CONTA FROM FIN_CTAPAGAR O WHERE O.CODIGO = P.ID_TITULO_ORIGEM),
      P.PLANO_CONTAS = COALESCE(NULLIF(TRIM(P.PLANO_CONTAS), ''),
        (SELECT COALESCE(NULLIF(TRIM(O.PLANO_CONTAS), ''), D.CODIGO_PLANO) FROM FIN_CTAPAGAR O
         LEFT JOIN PLANO_CONTAS_DETALHES D ON D.CODIGO = O.ID_PLANO_CONTA WHERE O.CODIGO = P.ID_TITULO_ORIGEM))
    WHERE P.COMPLEMENTAR = 'SIM' AND P.ID_PLANO_CONTA IS NULL
      AND EXISTS (SELECT 1 FROM FIN_CTAPAGAR O WHERE O.CODIGO = P.ID_TITULO_ORIGEM AND O.ID_PLANO_CONTA IS NOT NULL);
    N = ROW_COUNT;
  END
  N = 1;
  WHILE (N > 0) DO
  BEGIN
    UPDATE FIN_CTARECEBER P SET
      P.ID_PLANO_CONTA = (SELECT O.ID_PLANO_CONTA FROM FIN_CTARECEBER O WHERE O.CODIGO = P.ID_TITULO_ORIGEM),
      P.PLANO_CONTAS = COALESCE(NULLIF(TRIM(P.PLANO_CONTAS), ''),
        (SELECT COALESCE(NULLIF(TRIM(O.PLANO_CONTAS), ''), D.CODIGO_PLANO) FROM FIN_CTARECEBER O
         LEFT JOIN PLANO_CONTAS_DETALHES D ON D.CODIGO = O.ID_PLANO_CONTA WHERE O.CODIGO = P.ID_TITULO_ORIGEM))
    WHERE P.COMPLEMENTAR = 'SIM' AND P.ID_PLANO_CONTA IS NULL
      AND EXISTS (SELECT 1 FROM FIN_CTARECEBER O WHERE O.CODIGO = P.ID_TITULO_ORIGEM AND O.ID_PLANO_CONTA IS NOT NULL);
    N = ROW_COUNT;
  END
END;

COMMIT WORK;

-- The remainders whose entry this version could not tell, for the office to give one by hand
-- (TABELA 'PAGAR' or 'RECEBER'; ID_TITULO_ORIGEM NULL when even the title is unknown). While
-- they have none, what is paid of them stays out of the income statement.
CREATE OR ALTER VIEW VIEW_COMPLEMENTARES_SEM_CONTA (TABELA, CODIGO, EMPRESA, DOCUMENTO, VALOR, QUITADO,
  VALOR_PAGO, DATA_PAGTO, ID_TITULO_ORIGEM) AS
SELECT 'PAGAR', P.CODIGO, P.EMPRESA, P.DOCUMENTO, P.VALOR, COALESCE(P.QUITADO, 'NAO'), COALESCE(P.VALOR_PAGO, 0),
  P.DATA_PAGTO, P.ID_TITULO_ORIGEM
FROM FIN_CTAPAGAR P
WHERE P.COMPLEMENTAR = 'SIM' AND P.ID_PLANO_CONTA IS NULL
UNION ALL
SELECT 'RECEBER', R.CODIGO, R.EMPRESA, R.DOCUMENTO, R.VALOR, COALESCE(R.QUITADO, 'NAO'), COALESCE(R.VALOR_PAGO, 0),
  R.DATA_PAGTO, R.ID_TITULO_ORIGEM
FROM FIN_CTARECEBER R
WHERE R.COMPLEMENTAR = 'SIM' AND R.ID_PLANO_CONTA IS NULL;
