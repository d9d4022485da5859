-- FIN_CTAPAGAR.MANTIDA_FORNECEDOR: 'SIM' once the shop kept, with the purchase window's
-- "Manter Parcelas", a payable of a purchase its supplier cancelled. An open payable of such a
-- purchase that is neither marked (CANCELADA_FORNECEDOR 'SIM') nor kept is one an older version
-- reopened by reversing its payment after the cancellation (before 104 marked it), or one kept
-- before this column: the program names them at start and asks before paying them, and the
-- purchase window's keys keep them ("Manter Parcelas") or delete them ("Excluir"). Older rows stay
-- NULL: nothing is decided for the user.
-- Added once: a second run finds the column and leaves it.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'FIN_CTAPAGAR' AND RDB$FIELD_NAME = 'MANTIDA_FORNECEDOR')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FIN_CTAPAGAR ADD MANTIDA_FORNECEDOR FBOOLEAN';
END;

COMMIT WORK;

-- COMPRAS_ENTRADA_VEZ: one row per company, the turn of its purchase imports and of the supplier
-- cancellations the DF-e marks: an import of a key and a cancellation of that key take it first,
-- so one waits for the other, and no other path takes it (the company's numbering row,
-- CONFIG_EMPRESAS, stays the sales' own). A company made later gets its row at its first import.
-- Made once: a second run finds the table and leaves it.
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'COMPRAS_ENTRADA_VEZ')) THEN
    EXECUTE STATEMENT 'CREATE TABLE COMPRAS_ENTRADA_VEZ (EMPRESA INTEGER NOT NULL, CONSTRAINT PK_COMPRAS_ENTRADA_VEZ PRIMARY KEY (EMPRESA))';
END;

COMMIT WORK;

INSERT INTO COMPRAS_ENTRADA_VEZ (EMPRESA)
SELECT E.EMPRESA FROM CONFIG_EMPRESAS E
 WHERE NOT EXISTS (SELECT 1 FROM COMPRAS_ENTRADA_VEZ V WHERE V.EMPRESA = E.EMPRESA);

COMMIT WORK;
