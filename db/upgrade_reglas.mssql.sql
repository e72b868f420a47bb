-- For a database made before the price rules, or before their finishes were dated: the table
-- where each finish records which rule wrote each list's drafts and when. Safe to run more than
-- once.
IF OBJECT_ID('V_MV_COMPULSA_REGLA') IS NULL
  CREATE TABLE V_MV_COMPULSA_REGLA (IDCOMPULSA INT NOT NULL, IDLISTA NVARCHAR(4) NOT NULL, CLAVE NVARCHAR(50),
    REGLA NVARCHAR(255), FECHA DATETIME, PRIMARY KEY (IDCOMPULSA, IDLISTA));
GO
-- Finishes recorded before this column keep NULL: readers fall back to the sheet's load date.
IF COL_LENGTH('V_MV_COMPULSA_REGLA', 'FECHA') IS NULL
  ALTER TABLE V_MV_COMPULSA_REGLA ADD FECHA DATETIME NULL;
GO
