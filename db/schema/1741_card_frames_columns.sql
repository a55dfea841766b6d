-- The animal frame's columns of the animal cards (the central base's keys of species, breed and colour, the
-- local colour, chip and tattoo, the reason for ending the service, parents, passport, the current photo)
-- and the address columns of the owners (the classifier's codes, house, building, flat, postcode and a
-- street typed by hand), in the own clinic's tables and in those of every clinic.
IF COL_LENGTH(N'dbo.Pacients', N'gl_Id_Vid') IS NULL
    ALTER TABLE dbo.Pacients ADD gl_Id_Vid uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'gl_id_poroda') IS NULL
    ALTER TABLE dbo.Pacients ADD gl_id_poroda uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'gl_Id_color') IS NULL
    ALTER TABLE dbo.Pacients ADD gl_Id_color uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'id_color') IS NULL
    ALTER TABLE dbo.Pacients ADD id_color int NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'OldKartID') IS NULL
    ALTER TABLE dbo.Pacients ADD OldKartID nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'UNI_TATU') IS NULL
    ALTER TABLE dbo.Pacients ADD UNI_TATU nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'idprich') IS NULL
    ALTER TABLE dbo.Pacients ADD idprich int NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'dtprich') IS NULL
    ALTER TABLE dbo.Pacients ADD dtprich datetime NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'pf') IS NULL
    ALTER TABLE dbo.Pacients ADD pf nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'pm') IS NULL
    ALTER TABLE dbo.Pacients ADD pm nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'pz') IS NULL
    ALTER TABLE dbo.Pacients ADD pz nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'pas_ser') IS NULL
    ALTER TABLE dbo.Pacients ADD pas_ser nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'pas_nomer') IS NULL
    ALTER TABLE dbo.Pacients ADD pas_nomer nvarchar(30) NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'pas_dt') IS NULL
    ALTER TABLE dbo.Pacients ADD pas_dt datetime NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'pas_whovyd') IS NULL
    ALTER TABLE dbo.Pacients ADD pas_whovyd nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.Pacients', N'idfoto') IS NULL
    ALTER TABLE dbo.Pacients ADD idfoto uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'gl_Id_Vid') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD gl_Id_Vid uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'gl_id_poroda') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD gl_id_poroda uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'gl_Id_color') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD gl_Id_color uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'id_color') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD id_color int NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'OldKartID') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD OldKartID nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'UNI_TATU') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD UNI_TATU nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'idprich') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD idprich int NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'dtprich') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD dtprich datetime NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'pf') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD pf nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'pm') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD pm nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'pz') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD pz nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'pas_ser') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD pas_ser nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'pas_nomer') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD pas_nomer nvarchar(30) NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'pas_dt') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD pas_dt datetime NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'pas_whovyd') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD pas_whovyd nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'idfoto') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD idfoto uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'KL_OBLAST') IS NULL
    ALTER TABLE dbo.Clients ADD KL_OBLAST varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'KL_REGION') IS NULL
    ALTER TABLE dbo.Clients ADD KL_REGION varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'KL_TOWN') IS NULL
    ALTER TABLE dbo.Clients ADD KL_TOWN varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'KL_NASPUNKT') IS NULL
    ALTER TABLE dbo.Clients ADD KL_NASPUNKT varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'KL_STREET') IS NULL
    ALTER TABLE dbo.Clients ADD KL_STREET varchar(17) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'House') IS NULL
    ALTER TABLE dbo.Clients ADD House nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'Korpus') IS NULL
    ALTER TABLE dbo.Clients ADD Korpus nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'Flat') IS NULL
    ALTER TABLE dbo.Clients ADD Flat nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'PostIndex') IS NULL
    ALTER TABLE dbo.Clients ADD PostIndex nvarchar(6) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'Street') IS NULL
    ALTER TABLE dbo.Clients ADD Street nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'KL_OBLAST') IS NULL
    ALTER TABLE dbo.repl_Clients ADD KL_OBLAST varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'KL_REGION') IS NULL
    ALTER TABLE dbo.repl_Clients ADD KL_REGION varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'KL_TOWN') IS NULL
    ALTER TABLE dbo.repl_Clients ADD KL_TOWN varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'KL_NASPUNKT') IS NULL
    ALTER TABLE dbo.repl_Clients ADD KL_NASPUNKT varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'KL_STREET') IS NULL
    ALTER TABLE dbo.repl_Clients ADD KL_STREET varchar(17) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'House') IS NULL
    ALTER TABLE dbo.repl_Clients ADD House nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'Korpus') IS NULL
    ALTER TABLE dbo.repl_Clients ADD Korpus nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'Flat') IS NULL
    ALTER TABLE dbo.repl_Clients ADD Flat nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'PostIndex') IS NULL
    ALTER TABLE dbo.repl_Clients ADD PostIndex nvarchar(6) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'Street') IS NULL
    ALTER TABLE dbo.repl_Clients ADD Street nvarchar(150) NULL
GO
