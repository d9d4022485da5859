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
