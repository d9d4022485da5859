-- An order is billed by the rule a sale charges: each item's discount is its percentage of the
-- exact quantity x unit price, rounded once to the cent by ABNT NBR 5891 (ItemDaVenda::Percentual,
-- the counter's and the NF-e wizard's rule), not of the gross already rounded (0,5 x 20,03 at
-- 30 %: 3,00, not 3,01). The gross stays quantity x unit price rounded once.
--
-- The exact discount in cents is QTDE x UNITARIO x PERCENTUAL; computed whole it would need twelve
-- decimals on large items, past what NUMERIC(18) holds, so the exact gross is split into its whole
-- reais and its fraction, each multiplied exactly, and the pieces added with their carry before
-- the one rounding.
--
-- Orders already computed keep the amounts they billed (the counter imports an order at the
-- discount amount it stored); the rule applies to every recomputation from now on. A second run
-- changes nothing.
CREATE OR ALTER PROCEDURE SPPEDIDOS_CALCULA (
  NEMPRESA INTEGER,
  NCODIGO INTEGER)
AS
DECLARE VARIABLE ITEM INTEGER;
DECLARE VARIABLE QTDE NUMERIC(18,4);
DECLARE VARIABLE UNITARIO NUMERIC(18,4);
DECLARE VARIABLE PERCENTUAL NUMERIC(18,4);
DECLARE VARIABLE BRUTO NUMERIC(18,4);
DECLARE VARIABLE DESCONTO NUMERIC(18,4);
DECLARE VARIABLE SOMA_QTDE NUMERIC(18,4);
DECLARE VARIABLE SOMA_BRUTO NUMERIC(18,4);
DECLARE VARIABLE SOMA_DESCONTO NUMERIC(18,4);
DECLARE VARIABLE V NUMERIC(18,8);
DECLARE VARIABLE R BIGINT;
DECLARE VARIABLE RESTO NUMERIC(18,8);
DECLARE VARIABLE EXATO NUMERIC(18,8);
DECLARE VARIABLE INTEIRO BIGINT;
DECLARE VARIABLE PARTE_INTEIRA NUMERIC(18,4);
DECLARE VARIABLE PARTE_FRACAO NUMERIC(18,12);
DECLARE VARIABLE SOBRA NUMERIC(18,12);
BEGIN
  SOMA_QTDE = 0;
  SOMA_BRUTO = 0;
  SOMA_DESCONTO = 0;
  FOR SELECT ITEM, COALESCE(QTDE, 0), COALESCE(VLR_UNIT, 0), COALESCE(DESCONTO, 0)
        FROM PEDIDOS_ITENS
       WHERE CODIGO = :NCODIGO
        INTO :ITEM, :QTDE, :UNITARIO, :PERCENTUAL
  DO
  BEGIN
    -- BRUTO = NBR 5891 rounding of QTDE x UNITARIO to two decimals.
    V = QTDE * UNITARIO * 100;
    R = TRUNC(V);
    RESTO = ABS(V - R);
    IF (RESTO > 0.5 OR (RESTO = 0.5 AND MOD(R, 2) <> 0)) THEN R = R + SIGN(V);
    BRUTO = R / 100.00;

    -- DESCONTO = NBR 5891 rounding of the exact QTDE x UNITARIO x PERCENTUAL / 100, in cents:
    -- the whole reais and the fraction of the exact gross each times the percentage.
    EXATO = QTDE * UNITARIO;
    INTEIRO = TRUNC(EXATO);
    PARTE_INTEIRA = INTEIRO * PERCENTUAL;
    PARTE_FRACAO = (EXATO - INTEIRO) * PERCENTUAL;
    R = TRUNC(PARTE_INTEIRA) + TRUNC(PARTE_FRACAO);
    SOBRA = (PARTE_INTEIRA - TRUNC(PARTE_INTEIRA)) + (PARTE_FRACAO - TRUNC(PARTE_FRACAO));
    R = R + TRUNC(SOBRA);
    SOBRA = SOBRA - TRUNC(SOBRA);
    IF (ABS(SOBRA) > 0.5 OR (ABS(SOBRA) = 0.5 AND MOD(R, 2) <> 0)) THEN R = R + SIGN(SOBRA);
    DESCONTO = R / 100.00;

    UPDATE PEDIDOS_ITENS SET VLR_DESCONTO = :DESCONTO, VLR_TOTAL = :BRUTO - :DESCONTO
     WHERE CODIGO = :NCODIGO AND ITEM = :ITEM;

    SOMA_QTDE = SOMA_QTDE + QTDE;
    SOMA_BRUTO = SOMA_BRUTO + BRUTO;
    SOMA_DESCONTO = SOMA_DESCONTO + DESCONTO;
  END

  UPDATE PEDIDOS SET QTDE_TOTAL = :SOMA_QTDE, VLR_PRODUTOS = :SOMA_BRUTO,
         VLR_DESCONTO = :SOMA_DESCONTO, VLR_TOTAL = :SOMA_BRUTO - :SOMA_DESCONTO
   WHERE CODIGO = :NCODIGO AND (EMPRESA = :NEMPRESA OR EMPRESA IS NULL);
END;

COMMIT WORK;
