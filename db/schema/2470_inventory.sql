-- The positions of an inventory: one per material and unit of the stock's rests, with the calculated rest
-- (CMAX, taken at dt_getRest), the counted fact (CREAL, entered at dtedit) and how the fact came in
-- (idKindInputInventarData: 1 scanner, 2 typed, 3 from the calculated rest, 4 from a file). ZeroFilled
-- marks the facts that "Заполнить NULL факт нулями" set, so that its undo empties only those.
IF OBJECT_ID(N'dbo.AA_D_INVENTARMAT') IS NULL
BEGIN
    CREATE TABLE dbo.AA_D_INVENTARMAT (
        idinvpos uniqueidentifier NOT NULL PRIMARY KEY,
        idinventar uniqueidentifier NOT NULL,
        ID_SVC_MATERIALS int NOT NULL,
        ID_E_P int NOT NULL,
        CMAX float NULL,
        dt_getRest datetime NULL,
        CREAL float NULL,
        dtedit datetime NULL,
        idKindInputInventarData int NULL,
        ZeroFilled bit NULL
    );
    CREATE INDEX IX_AA_D_INVENTARMAT_inventar ON dbo.AA_D_INVENTARMAT (idinventar, ID_SVC_MATERIALS, ID_E_P);
END
GO
-- The ways a fact is entered, by their code.
IF OBJECT_ID(N'dbo.AA_D_KINDINPUTINVENTAR') IS NULL
    CREATE TABLE dbo.AA_D_KINDINPUTINVENTAR (
        idKindInputInventarData int NOT NULL PRIMARY KEY,
        NameInputInventarData nvarchar(100) NULL
    )
GO
-- The rows of a spreadsheet of counted quantities, by the import (idsession) that wrote them.
IF OBJECT_ID(N'dbo.tmp_materials_of_TSD') IS NULL
BEGIN
    CREATE TABLE dbo.tmp_materials_of_TSD (
        idposition uniqueidentifier NOT NULL PRIMARY KEY,
        idsession uniqueidentifier NOT NULL,
        id_svc_materials int NULL,
        id_e int NULL,
        codeMaterial nvarchar(100) NULL,
        NameMaterial nvarchar(250) NULL,
        NameEdism nvarchar(50) NULL,
        countMat int NULL
    );
    CREATE INDEX IX_tmp_materials_of_TSD_session ON dbo.tmp_materials_of_TSD (idsession);
END
GO
-- The name parts of the files handed to a data-collection terminal, by the kind of the file.
IF OBJECT_ID(N'dbo.AA_D_DM_FILENAMES') IS NULL
    CREATE TABLE dbo.AA_D_DM_FILENAMES (
        idCode uniqueidentifier NOT NULL PRIMARY KEY,
        NameFile nvarchar(250) NULL
    )
GO
-- The lines of a terminal's result file (tmp_DM_Files) taken apart: the code read, the quantity counted
-- and the material and unit the code names in this clinic (NULL when it names none).
IF OBJECT_ID(N'dbo.tmp_DM_FileLines') IS NULL
BEGIN
    CREATE TABLE dbo.tmp_DM_FileLines (
        idline uniqueidentifier NOT NULL PRIMARY KEY,
        idDMFile uniqueidentifier NOT NULL,
        SCode nvarchar(100) NULL,
        countMat float NULL,
        ID_SVC_MATERIALS int NULL,
        ID_E int NULL
    );
    CREATE INDEX IX_tmp_DM_FileLines_file ON dbo.tmp_DM_FileLines (idDMFile);
END
GO
