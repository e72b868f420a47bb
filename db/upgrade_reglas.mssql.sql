-- For a database made before the price rules: the table where each finish records which rule
-- wrote each list's drafts. Safe to run more than once.
IF OBJECT_ID('V_MV_COMPULSA_REGLA') IS NULL
  CREATE TABLE V_MV_COMPULSA_REGLA (IDCOMPULSA INT NOT NULL, IDLISTA NVARCHAR(4) NOT NULL, CLAVE NVARCHAR(50),
    REGLA NVARCHAR(255), PRIMARY KEY (IDCOMPULSA, IDLISTA));
