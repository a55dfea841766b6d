-- The laboratory journal: the services of a template key that count as laboratory services, the states of
-- work of a service given, and each given service's state (a deleted journal record keeps its row).
IF OBJECT_ID(N'dbo.cfg_lab_shablone') IS NULL
    CREATE TABLE dbo.cfg_lab_shablone (
        id_labrec uniqueidentifier NOT NULL PRIMARY KEY,
        id_temalab uniqueidentifier NOT NULL,
        idglobal_clinic uniqueidentifier NULL,
        ID_SVC_SERVICES int NOT NULL
    )
GO
IF OBJECT_ID(N'dbo.lab_sp_teksost') IS NULL
    CREATE TABLE dbo.lab_sp_teksost (
        id_teksost uniqueidentifier NOT NULL PRIMARY KEY,
        name_teksost nvarchar(100) NULL
    )
GO
IF OBJECT_ID(N'dbo.lab_service_states') IS NULL
    CREATE TABLE dbo.lab_service_states (
        id_rec uniqueidentifier NOT NULL PRIMARY KEY,
        id_teksost uniqueidentifier NULL,
        dtLastEdit datetime NULL,
        isDell bit NULL
    )
GO
