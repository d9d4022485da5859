-- One IBS/CBS base for the sale item in place of three, and the item's CST code.
-- Each step ignores its own failure, so the script also succeeds on a database that
-- already has the new form. Firebird 3 names are at most 31 characters: the index on
-- the CST code is IDX_VENDAS_ITENS_CST_IBS_CBS_CD.
-- Nested blocks close with a bare END: only the last "END;" ends the block.
EXECUTE BLOCK AS
BEGIN
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS_ITENS DROP VLR_BASE_IBS_UF';
    WHEN ANY DO
    BEGIN
    END
  END
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS_ITENS DROP VLR_BASE_IBS_MUN';
    WHEN ANY DO
    BEGIN
    END
  END
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS_ITENS DROP VLR_BASE_CBS';
    WHEN ANY DO
    BEGIN
    END
  END
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS_ITENS ADD VLR_BASE_IBS_CBS FVALOR DEFAULT 0';
    WHEN ANY DO
    BEGIN
    END
  END
  BEGIN
    EXECUTE STATEMENT 'COMMENT ON COLUMN VENDAS_ITENS.VLR_BASE_IBS_CBS IS ''Base de cálculo única compartilhada entre IBS-UF, IBS-Municipal e CBS''';
    WHEN ANY DO
    BEGIN
    END
  END
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS_ITENS ADD CST_IBS_CBS FCODIGO';
    WHEN ANY DO
    BEGIN
    END
  END
  BEGIN
    EXECUTE STATEMENT 'COMMENT ON COLUMN VENDAS_ITENS.CST_IBS_CBS IS ''Código de Situação Tributária IBS/CBS (ex: 000, 010, 020, etc.)''';
    WHEN ANY DO
    BEGIN
    END
  END
  BEGIN
    EXECUTE STATEMENT 'CREATE INDEX IDX_VENDAS_ITENS_CST_IBS_CBS_CD ON VENDAS_ITENS (CST_IBS_CBS)';
    WHEN ANY DO
    BEGIN
    END
  END
END;
