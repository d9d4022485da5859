-- What the tax authority says of a supplier's NF-e is kept until its document arrives, and after
-- its purchase is deleted.
--
-- NFE_ENTRADA_SITUACAO: one row per company and access key the DF-e distribution told cancelled
-- ('CANCELADA') or denied ('DENEGADA'), with or without a purchase of that key. An import of the
-- key, by file or by DF-e, marks its purchase CANCELADA_FORNECEDOR = 'SIM' (never posted, 091);
-- "Excluir" on the purchase leaves the row, so a new import is marked again. Rows are only
-- added: nothing deletes them.
--
-- FIN_CTAPAGAR.CANCELADA_FORNECEDOR: 'SIM' on an open payable of a purchase its supplier
-- cancelled; such a payable is refused at settlement (trigger below) until the purchase is
-- deleted with its payables. NULL and 'NAO' read alike: payable as before.
-- Added once: a second run finds the table and the column and leaves them.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NFE_ENTRADA_SITUACAO')) THEN
    EXECUTE STATEMENT 'CREATE TABLE NFE_ENTRADA_SITUACAO (EMPRESA INTEGER NOT NULL, CHAVE_NFE VARCHAR(44) NOT NULL, SITUACAO VARCHAR(10) NOT NULL, DATA TIMESTAMP, CONSTRAINT PK_NFE_ENTRADA_SITUACAO PRIMARY KEY (EMPRESA, CHAVE_NFE))';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'FIN_CTAPAGAR' AND RDB$FIELD_NAME = 'CANCELADA_FORNECEDOR')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FIN_CTAPAGAR ADD CANCELADA_FORNECEDOR FBOOLEAN DEFAULT ''NAO''';
END;

COMMIT WORK;

-- A purchase marked cancelled marks its open payables and keeps what is known of its key, whichever
-- path marks it (the DF-e's event, an import of a key known cancelled, an older version's row).
RECREATE TRIGGER COMPRAS_CANCELADA_MARCA FOR COMPRAS
ACTIVE AFTER INSERT OR UPDATE POSITION 7
AS
BEGIN
  IF (NEW.CANCELADA_FORNECEDOR = 'SIM' AND (INSERTING OR OLD.CANCELADA_FORNECEDOR IS DISTINCT FROM 'SIM')) THEN
  BEGIN
    UPDATE FIN_CTAPAGAR SET CANCELADA_FORNECEDOR = 'SIM'
     WHERE IDCOMPRA = NEW.CODIGO AND COALESCE(QUITADO, 'NAO') = 'NAO' AND CANCELADA_FORNECEDOR IS DISTINCT FROM 'SIM';
    IF (COALESCE(TRIM(NEW.CHAVE_NFE), '') <> '' AND NOT EXISTS (SELECT 1 FROM NFE_ENTRADA_SITUACAO S
        WHERE S.EMPRESA = NEW.EMPRESA AND S.CHAVE_NFE = TRIM(NEW.CHAVE_NFE))) THEN
      INSERT INTO NFE_ENTRADA_SITUACAO (EMPRESA, CHAVE_NFE, SITUACAO, DATA)
      VALUES (NEW.EMPRESA, TRIM(NEW.CHAVE_NFE), 'CANCELADA', CURRENT_TIMESTAMP);
  END
END;

-- The database's own refusal to pay a payable of a cancelled purchase (the program refuses first).
RECREATE TRIGGER FIN_CTAPAGAR_CANCELADA_NAO_PAGA FOR FIN_CTAPAGAR
ACTIVE BEFORE UPDATE POSITION 8
AS
BEGIN
  IF (NEW.CANCELADA_FORNECEDOR = 'SIM' AND ((NEW.QUITADO = 'SIM' AND OLD.QUITADO IS DISTINCT FROM 'SIM')
      OR COALESCE(NEW.VALOR_PAGO, 0) > COALESCE(OLD.VALOR_PAGO, 0))) THEN
    EXCEPTION ZAVO_ERRO 'A conta a pagar ' || COALESCE(TRIM(NEW.DOCUMENTO), '') || ' é de uma compra cuja NF-e '
      || COALESCE(TRIM(NEW.NOTAFISCAL), '') || ' foi cancelada pelo fornecedor: ela não é paga. Exclua a compra com '
      || '"Excluir" em Compra - Nota de Entrada ("Procurar" a compra), que exclui também as suas contas a pagar.';
END;

-- Purchases an older version marked: their keys kept, their open payables marked.
INSERT INTO NFE_ENTRADA_SITUACAO (EMPRESA, CHAVE_NFE, SITUACAO, DATA)
SELECT C.EMPRESA, TRIM(C.CHAVE_NFE), 'CANCELADA', MAX(C.DATAENTRADA) FROM COMPRAS C
 WHERE C.CANCELADA_FORNECEDOR = 'SIM' AND COALESCE(TRIM(C.CHAVE_NFE), '') <> ''
   AND NOT EXISTS (SELECT 1 FROM NFE_ENTRADA_SITUACAO S WHERE S.EMPRESA = C.EMPRESA AND S.CHAVE_NFE = TRIM(C.CHAVE_NFE))
 GROUP BY C.EMPRESA, TRIM(C.CHAVE_NFE);

UPDATE FIN_CTAPAGAR F SET F.CANCELADA_FORNECEDOR = 'SIM'
 WHERE COALESCE(F.QUITADO, 'NAO') = 'NAO' AND F.CANCELADA_FORNECEDOR IS DISTINCT FROM 'SIM'
   AND EXISTS (SELECT 1 FROM COMPRAS C WHERE C.CODIGO = F.IDCOMPRA AND C.CANCELADA_FORNECEDOR = 'SIM');

COMMIT WORK;

-- One open stock count per company (091): a database that held two open counts when 091 ran got
-- no index; once they were finalised it is made here.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_BALANCO_ABERTO_EMPRESA')
      AND NOT EXISTS (SELECT 1 FROM BALANCO_ESTOQUE B WHERE B.STATUS = 'ABERTO'
                      GROUP BY B.FK_EMPRESA HAVING COUNT(*) > 1)) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_BALANCO_ABERTO_EMPRESA ON BALANCO_ESTOQUE '
                   || 'COMPUTED BY (IIF(STATUS = ''ABERTO'', FK_EMPRESA, NULL))';
END;
