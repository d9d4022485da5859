-- A remainder stays with what its title belonged to. The income statement counts a purchase once,
-- by its posted total, and leaves out the payables that carry it (IDCOMPRA); a receivable's
-- remainder carries its sale, but a payable's remainder was written without its purchase. Once it
-- had its title's chart-of-accounts entry (the program keeps it, upgrade 065 gave it to the older
-- ones, and the office gave one by hand to those it listed) every payment of a purchase's remainder
-- counted a second time as an expense. The program now writes a payable's remainder with its
-- title's purchase and line (IDCOMPRA, ORIGEM 'COMPRA' or 'FRETE').
--
-- The remainders written before get them from the title their link (ID_TITULO_ORIGEM) names, a
-- remainder of a remainder climbing to the purchase's own payable; a receivable's remainder of a
-- remainder gets its title's sale the same way (upgrade 052 took a single step). A remainder
-- without a link whose possible titles (the settled ones of its company, date, party and document
-- without the suffix) all belong to one and the same purchase, or sale, belongs to it too.
--
-- The entry such a remainder holds is left as it is: it is its title's (or one picked by hand),
-- and carrying the purchase takes it out of the income statement whatever its entry, which undoes
-- the second count that upgrade 065 and the hand-given entries made. A second run finds nothing to
-- change. This kind of script ends a block only at an "END;" of its own line.
EXECUTE BLOCK AS
DECLARE VARIABLE N INTEGER = 1;
BEGIN
  WHILE (N > 0) DO
  BEGIN
    UPDATE FIN_CTAPAGAR P SET
      P.IDCOMPRA = (SELECT O.IDCOMPRA FROM FIN_CTAPAGAR O WHERE O.CODIGO = P.ID_TITULO_ORIGEM),
      P.ORIGEM = COALESCE(NULLIF(TRIM(P.ORIGEM), ''),
        (SELECT O.ORIGEM FROM FIN_CTAPAGAR O WHERE O.CODIGO = P.ID_TITULO_ORIGEM))
    WHERE P.COMPLEMENTAR = 'SIM' AND P.IDCOMPRA IS NULL
      AND EXISTS (SELECT 1 FROM FIN_CTAPAGAR O WHERE O.CODIGO = P.ID_TITULO_ORIGEM AND O.IDCOMPRA IS NOT NULL);
    N = ROW_COUNT;
    UPDATE FIN_CTAPAGAR P SET
      P.IDCOMPRA = (SELECT MAX(O.IDCOMPRA) FROM FIN_CTAPAGAR O
                    WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA AND O.FORNECEDOR = P.FORNECEDOR
                      AND O.DOCUMENTO || '-[P]' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO),
      P.ORIGEM = COALESCE(NULLIF(TRIM(P.ORIGEM), ''),
        (SELECT IIF(MIN(O.ORIGEM) = MAX(O.ORIGEM), MAX(O.ORIGEM), NULL) FROM FIN_CTAPAGAR O
         WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA AND O.FORNECEDOR = P.FORNECEDOR
           AND O.DOCUMENTO || '-[P]' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO))
    WHERE P.COMPLEMENTAR = 'SIM' AND P.IDCOMPRA IS NULL AND P.ID_TITULO_ORIGEM IS NULL
      AND EXISTS (SELECT 1 FROM FIN_CTAPAGAR O
                  WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA AND O.FORNECEDOR = P.FORNECEDOR
                    AND O.DOCUMENTO || '-[P]' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO
                    AND O.IDCOMPRA IS NOT NULL)
      AND NOT EXISTS (SELECT 1 FROM FIN_CTAPAGAR O
                      WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA AND O.FORNECEDOR = P.FORNECEDOR
                        AND O.DOCUMENTO || '-[P]' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO
                        AND O.IDCOMPRA IS DISTINCT FROM
                          (SELECT MAX(Q.IDCOMPRA) FROM FIN_CTAPAGAR Q
                           WHERE Q.EMPRESA = P.EMPRESA AND Q.DATA = P.DATA AND Q.FORNECEDOR = P.FORNECEDOR
                             AND Q.DOCUMENTO || '-[P]' = P.DOCUMENTO AND Q.QUITADO = 'SIM' AND Q.CODIGO <> P.CODIGO));
    N = N + ROW_COUNT;
  END
  N = 1;
  WHILE (N > 0) DO
  BEGIN
    UPDATE FIN_CTARECEBER P SET
      P.IDVENDA = (SELECT O.IDVENDA FROM FIN_CTARECEBER O WHERE O.CODIGO = P.ID_TITULO_ORIGEM)
    WHERE P.COMPLEMENTAR = 'SIM' AND P.IDVENDA IS NULL
      AND EXISTS (SELECT 1 FROM FIN_CTARECEBER O WHERE O.CODIGO = P.ID_TITULO_ORIGEM AND O.IDVENDA IS NOT NULL);
    N = ROW_COUNT;
    UPDATE FIN_CTARECEBER P SET
      P.IDVENDA = (SELECT MAX(O.IDVENDA) FROM FIN_CTARECEBER O
                   WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA
                     AND COALESCE(O.CLIENTE, 0) = COALESCE(P.CLIENTE, 0) AND COALESCE(O.VENDEDOR, 0) = COALESCE(P.VENDEDOR, 0)
                     AND O.DOCUMENTO || '-(P)' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO)
    WHERE P.COMPLEMENTAR = 'SIM' AND P.IDVENDA IS NULL AND P.ID_TITULO_ORIGEM IS NULL
      AND EXISTS (SELECT 1 FROM FIN_CTARECEBER O
                  WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA
                    AND COALESCE(O.CLIENTE, 0) = COALESCE(P.CLIENTE, 0) AND COALESCE(O.VENDEDOR, 0) = COALESCE(P.VENDEDOR, 0)
                    AND O.DOCUMENTO || '-(P)' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO
                    AND O.IDVENDA IS NOT NULL)
      AND NOT EXISTS (SELECT 1 FROM FIN_CTARECEBER O
                      WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA
                        AND COALESCE(O.CLIENTE, 0) = COALESCE(P.CLIENTE, 0)
                        AND COALESCE(O.VENDEDOR, 0) = COALESCE(P.VENDEDOR, 0)
                        AND O.DOCUMENTO || '-(P)' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO
                        AND O.IDVENDA IS DISTINCT FROM
                          (SELECT MAX(Q.IDVENDA) FROM FIN_CTARECEBER Q
                           WHERE Q.EMPRESA = P.EMPRESA AND Q.DATA = P.DATA
                             AND COALESCE(Q.CLIENTE, 0) = COALESCE(P.CLIENTE, 0)
                             AND COALESCE(Q.VENDEDOR, 0) = COALESCE(P.VENDEDOR, 0)
                             AND Q.DOCUMENTO || '-(P)' = P.DOCUMENTO AND Q.QUITADO = 'SIM' AND Q.CODIGO <> P.CODIGO));
    N = N + ROW_COUNT;
  END
END;

-- The remainders without an entry that the income statement counts, for the office to give one by
-- hand: a payable's that belongs to no purchase and a receivable's that belongs to no sale (those
-- are the purchase or the sale again, counted by its total; an entry given to them counts
-- nothing). A remainder with no link whose possible titles all belong to purchases, or to sales,
-- is one of them too, whichever it is. ID_TITULO_ORIGEM NULL when even the title is unknown; while
-- they have none, what is paid of them stays out of the income statement.
CREATE OR ALTER VIEW VIEW_COMPLEMENTARES_SEM_CONTA (TABELA, CODIGO, EMPRESA, DOCUMENTO, VALOR, QUITADO,
  VALOR_PAGO, DATA_PAGTO, ID_TITULO_ORIGEM) AS
SELECT 'PAGAR', P.CODIGO, P.EMPRESA, P.DOCUMENTO, P.VALOR, COALESCE(P.QUITADO, 'NAO'), COALESCE(P.VALOR_PAGO, 0),
  P.DATA_PAGTO, P.ID_TITULO_ORIGEM
FROM FIN_CTAPAGAR P
WHERE P.COMPLEMENTAR = 'SIM' AND P.ID_PLANO_CONTA IS NULL AND COALESCE(P.IDCOMPRA, 0) = 0
  AND NOT (P.ID_TITULO_ORIGEM IS NULL
           AND EXISTS (SELECT 1 FROM FIN_CTAPAGAR O
                       WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA AND O.FORNECEDOR = P.FORNECEDOR
                         AND O.DOCUMENTO || '-[P]' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO)
           AND NOT EXISTS (SELECT 1 FROM FIN_CTAPAGAR O
                           WHERE O.EMPRESA = P.EMPRESA AND O.DATA = P.DATA AND O.FORNECEDOR = P.FORNECEDOR
                             AND O.DOCUMENTO || '-[P]' = P.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> P.CODIGO
                             AND COALESCE(O.IDCOMPRA, 0) = 0))
UNION ALL
SELECT 'RECEBER', R.CODIGO, R.EMPRESA, R.DOCUMENTO, R.VALOR, COALESCE(R.QUITADO, 'NAO'), COALESCE(R.VALOR_PAGO, 0),
  R.DATA_PAGTO, R.ID_TITULO_ORIGEM
FROM FIN_CTARECEBER R
WHERE R.COMPLEMENTAR = 'SIM' AND R.ID_PLANO_CONTA IS NULL AND COALESCE(R.IDVENDA, 0) = 0
  AND NOT (R.ID_TITULO_ORIGEM IS NULL
           AND EXISTS (SELECT 1 FROM FIN_CTARECEBER O
                       WHERE O.EMPRESA = R.EMPRESA AND O.DATA = R.DATA
                         AND COALESCE(O.CLIENTE, 0) = COALESCE(R.CLIENTE, 0)
                         AND COALESCE(O.VENDEDOR, 0) = COALESCE(R.VENDEDOR, 0)
                         AND O.DOCUMENTO || '-(P)' = R.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> R.CODIGO)
           AND NOT EXISTS (SELECT 1 FROM FIN_CTARECEBER O
                           WHERE O.EMPRESA = R.EMPRESA AND O.DATA = R.DATA
                             AND COALESCE(O.CLIENTE, 0) = COALESCE(R.CLIENTE, 0)
                             AND COALESCE(O.VENDEDOR, 0) = COALESCE(R.VENDEDOR, 0)
                             AND O.DOCUMENTO || '-(P)' = R.DOCUMENTO AND O.QUITADO = 'SIM' AND O.CODIGO <> R.CODIGO
                             AND COALESCE(O.IDVENDA, 0) = 0));
