-- The counter's down payment counts what it took in. At the counter an instalment due on the
-- sale's date is written settled ('SIM'); it was written with no amount paid and no payment date,
-- so the receivables statement, which counts a settled title by what it took in, left it out of
-- "A Receber" and "Valor Pago:" (a sale of 300,00 on 0/30/60 showed 200,00 to receive and the down
-- payment in no total). The counter now writes its value as paid with the instalment, and the
-- payment date (the sale's) when the sale's money is posted to its register: until then it is not
-- a title received, and it goes with its sale if the sale is given up.
--
-- The older ones are brought alike: a settled instalment of a sale that no settlement received (it
-- has no payment date) gets its value as paid, in cents (a value with a fraction of a cent is left
-- as it is), and, where the sale's money reached a register, the sale's date as payment date. A
-- title received in the office has its payment date and is left as it is. A second run finds
-- nothing to change.
UPDATE FIN_CTARECEBER R SET R.VALOR_PAGO = R.VALOR
WHERE R.IDVENDA IS NOT NULL AND R.QUITADO = 'SIM' AND R.DATA_PAGTO IS NULL AND COALESCE(R.VALOR_PAGO, 0) = 0
  AND R.VALOR > 0 AND R.VALOR * 100 = TRUNC(R.VALOR * 100);

UPDATE FIN_CTARECEBER R SET R.DATA_PAGTO = R.DATA
WHERE R.IDVENDA IS NOT NULL AND R.QUITADO = 'SIM' AND R.DATA_PAGTO IS NULL AND R.DATA IS NOT NULL
  AND R.VALOR_PAGO > 0
  AND EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = R.IDVENDA);
