-- One IBS/CBS base for the sale in place of three. Each step ignores its own failure,
-- so the script also succeeds on a database that already has the new form.
-- Nested blocks close with a bare END: only the last "END;" ends the block.
EXECUTE BLOCK AS
BEGIN
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS DROP VLR_BASE_IBS_UF';
    WHEN ANY DO
    BEGIN
    END
  END
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS DROP VLR_BASE_IBS_MUN';
    WHEN ANY DO
    BEGIN
    END
  END
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS DROP VLR_BASE_CBS';
    WHEN ANY DO
    BEGIN
    END
  END
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS ADD VLR_BASE_IBS_CBS FVALOR DEFAULT 0';
    WHEN ANY DO
    BEGIN
    END
  END
  BEGIN
    EXECUTE STATEMENT 'COMMENT ON COLUMN VENDAS.VLR_BASE_IBS_CBS IS ''Base de cálculo única compartilhada entre IBS-UF, IBS-Municipal e CBS''';
    WHEN ANY DO
    BEGIN
    END
  END
END;
