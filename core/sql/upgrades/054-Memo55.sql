-- Stock moves only as it was posted.
-- A posted purchase keeps its items as they were posted: the product each one is linked to and
-- the quantity it entered change only after its reversal, and no item joins or leaves it. The
-- program locks the purchase and refuses before it writes; this is the database's own refusal.
RECREATE TRIGGER COMPRAS_ITENS_COMPRA_BAIXADA FOR COMPRAS_ITENS
ACTIVE BEFORE INSERT OR UPDATE POSITION 5
AS
BEGIN
  IF (UPDATING) THEN
    IF (NEW.IDPRODUTO IS NOT DISTINCT FROM OLD.IDPRODUTO AND NEW.ASSOCIAR_AUTO IS NOT DISTINCT FROM OLD.ASSOCIAR_AUTO
        AND NEW.QUANTIDADE IS NOT DISTINCT FROM OLD.QUANTIDADE AND NEW.QTDE_FRACIONADO IS NOT DISTINCT FROM OLD.QTDE_FRACIONADO
        AND NEW.QTD_SALDO IS NOT DISTINCT FROM OLD.QTD_SALDO AND NEW.CODIGO IS NOT DISTINCT FROM OLD.CODIGO) THEN
      EXIT;
  IF (EXISTS (SELECT 1 FROM COMPRAS C WHERE C.CODIGO = NEW.CODIGO AND C.ATUALIZADO = 'SIM')) THEN
    EXCEPTION ZAVO_ERRO 'A compra ' || NEW.CODIGO || ' já foi baixada no estoque: os seus produtos não mudam antes do estorno.';
END;

-- A purchase is posted only with every item linked to a product: an item left out of the stock
-- would be missing from it for good.
RECREATE TRIGGER COMPRAS_BAIXADA_VINCULADA FOR COMPRAS
ACTIVE BEFORE UPDATE POSITION 5
AS
BEGIN
  IF (NEW.ATUALIZADO = 'SIM' AND OLD.ATUALIZADO IS DISTINCT FROM 'SIM') THEN
    IF (EXISTS (SELECT 1 FROM COMPRAS_ITENS I WHERE I.CODIGO = NEW.CODIGO
                AND (I.IDPRODUTO IS NULL OR COALESCE(I.ASSOCIAR_AUTO, 'NAO') <> 'SIM'))) THEN
      EXCEPTION ZAVO_ERRO 'A compra ' || NEW.CODIGO || ' tem produtos não vinculados: ela não é baixada no estoque.';
END;

-- A count's rows are one per product: the rows two terminals wrote for one product at the same
-- instant before this version are joined into the first, with the quantities they counted.
EXECUTE BLOCK AS
DECLARE VARIABLE VBALANCO INTEGER;
DECLARE VARIABLE VPRODUTO INTEGER;
DECLARE VARIABLE VPRIMEIRO INTEGER;
DECLARE VARIABLE VTOTAL NUMERIC(18, 4);
BEGIN
  FOR SELECT FK_BALANCO, FK_PRODUTO, MIN(ID), SUM(QTD_NOVO) FROM BALANCO_ESTOQUE_ITENS
      WHERE FK_PRODUTO IS NOT NULL GROUP BY FK_BALANCO, FK_PRODUTO HAVING COUNT(*) > 1
      INTO :VBALANCO, :VPRODUTO, :VPRIMEIRO, :VTOTAL DO
  BEGIN
    UPDATE BALANCO_ESTOQUE_ITENS SET QTD_NOVO = :VTOTAL WHERE ID = :VPRIMEIRO;
    DELETE FROM BALANCO_ESTOQUE_ITENS WHERE FK_BALANCO = :VBALANCO AND FK_PRODUTO = :VPRODUTO AND ID <> :VPRIMEIRO;
  END
END;

COMMIT WORK;

-- Created once: a second run finds the index and leaves it.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_BALANCO_ESTOQUE_PRODUTO')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_BALANCO_ESTOQUE_PRODUTO ON BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO)';
END;

-- A finalised count takes no entry: its rows are what it moved the stock by, and its reversal
-- reads them back.
RECREATE TRIGGER BALANCO_ITENS_ABERTO FOR BALANCO_ESTOQUE_ITENS
ACTIVE BEFORE INSERT OR UPDATE POSITION 5
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM BALANCO_ESTOQUE B WHERE B.CODIGO = NEW.FK_BALANCO AND B.STATUS = 'FECHADO')) THEN
    EXCEPTION ZAVO_ERRO 'O balanço ' || NEW.FK_BALANCO || ' já foi finalizado: nenhuma contagem entra nele.';
END;

-- A price table belongs to one company and is built from that company's products: a reference
-- repeats across companies, each with its own price. The tables made before this version are
-- given the shop's first company.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TPRECO' AND RDB$FIELD_NAME = 'EMPRESA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE TPRECO ADD EMPRESA INTEGER';
END;

COMMIT WORK;

UPDATE TPRECO SET EMPRESA = COALESCE((SELECT MIN(EMPRESA) FROM CONFIG_EMPRESAS), 1) WHERE EMPRESA IS NULL;
