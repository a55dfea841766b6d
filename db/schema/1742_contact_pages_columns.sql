-- The owner's contact pages' columns (names, legal entity and its requisites, phones, metro, e-mail,
-- identity document, insurance policy, client type, source, benefit category, bonus system).
IF COL_LENGTH(N'dbo.Clients', N'Name') IS NULL
    ALTER TABLE dbo.Clients ADD Name nvarchar(100) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'Otchestvo') IS NULL
    ALTER TABLE dbo.Clients ADD Otchestvo nvarchar(100) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'NCU') IS NULL
    ALTER TABLE dbo.Clients ADD NCU nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'u_PsevdoName') IS NULL
    ALTER TABLE dbo.Clients ADD u_PsevdoName nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'u_dolshnost') IS NULL
    ALTER TABLE dbo.Clients ADD u_dolshnost nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'osnovanie') IS NULL
    ALTER TABLE dbo.Clients ADD osnovanie nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'Tel_dom') IS NULL
    ALTER TABLE dbo.Clients ADD Tel_dom nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'Tel_rab') IS NULL
    ALTER TABLE dbo.Clients ADD Tel_rab nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'gl_idstation') IS NULL
    ALTER TABLE dbo.Clients ADD gl_idstation int NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'Email') IS NULL
    ALTER TABLE dbo.Clients ADD Email nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'emlsend') IS NULL
    ALTER TABLE dbo.Clients ADD emlsend bit NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'Context') IS NULL
    ALTER TABLE dbo.Clients ADD Context nvarchar(max) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'VD') IS NULL
    ALTER TABLE dbo.Clients ADD VD int NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'SN') IS NULL
    ALTER TABLE dbo.Clients ADD SN nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'DTPasp') IS NULL
    ALTER TABLE dbo.Clients ADD DTPasp datetime NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'WhoVyd') IS NULL
    ALTER TABLE dbo.Clients ADD WhoVyd nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'MP_SN') IS NULL
    ALTER TABLE dbo.Clients ADD MP_SN nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'MP_NDOG') IS NULL
    ALTER TABLE dbo.Clients ADD MP_NDOG nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'MP_DB') IS NULL
    ALTER TABLE dbo.Clients ADD MP_DB datetime NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'MP_DE') IS NULL
    ALTER TABLE dbo.Clients ADD MP_DE datetime NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'MP_KindSC') IS NULL
    ALTER TABLE dbo.Clients ADD MP_KindSC int NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'gl_id_type_client') IS NULL
    ALTER TABLE dbo.Clients ADD gl_id_type_client int NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'gl_ID_ISTOK') IS NULL
    ALTER TABLE dbo.Clients ADD gl_ID_ISTOK int NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'gl_idlgcat') IS NULL
    ALTER TABLE dbo.Clients ADD gl_idlgcat int NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'isUDSBonusSystem') IS NULL
    ALTER TABLE dbo.Clients ADD isUDSBonusSystem bit NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'u_inn') IS NULL
    ALTER TABLE dbo.Clients ADD u_inn nvarchar(12) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'u_kpp') IS NULL
    ALTER TABLE dbo.Clients ADD u_kpp nvarchar(9) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'u_bik') IS NULL
    ALTER TABLE dbo.Clients ADD u_bik nvarchar(9) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'u_bank') IS NULL
    ALTER TABLE dbo.Clients ADD u_bank nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'u_rs') IS NULL
    ALTER TABLE dbo.Clients ADD u_rs nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'u_ks') IS NULL
    ALTER TABLE dbo.Clients ADD u_ks nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'u_adress') IS NULL
    ALTER TABLE dbo.Clients ADD u_adress nvarchar(500) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'u_ogrn') IS NULL
    ALTER TABLE dbo.Clients ADD u_ogrn nvarchar(15) NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'u_okpo') IS NULL
    ALTER TABLE dbo.Clients ADD u_okpo nvarchar(10) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'Name') IS NULL
    ALTER TABLE dbo.repl_Clients ADD Name nvarchar(100) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'Otchestvo') IS NULL
    ALTER TABLE dbo.repl_Clients ADD Otchestvo nvarchar(100) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'NCU') IS NULL
    ALTER TABLE dbo.repl_Clients ADD NCU nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'u_PsevdoName') IS NULL
    ALTER TABLE dbo.repl_Clients ADD u_PsevdoName nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'u_dolshnost') IS NULL
    ALTER TABLE dbo.repl_Clients ADD u_dolshnost nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'osnovanie') IS NULL
    ALTER TABLE dbo.repl_Clients ADD osnovanie nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'Tel_dom') IS NULL
    ALTER TABLE dbo.repl_Clients ADD Tel_dom nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'Tel_rab') IS NULL
    ALTER TABLE dbo.repl_Clients ADD Tel_rab nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'gl_idstation') IS NULL
    ALTER TABLE dbo.repl_Clients ADD gl_idstation int NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'Email') IS NULL
    ALTER TABLE dbo.repl_Clients ADD Email nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'emlsend') IS NULL
    ALTER TABLE dbo.repl_Clients ADD emlsend bit NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'Context') IS NULL
    ALTER TABLE dbo.repl_Clients ADD Context nvarchar(max) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'VD') IS NULL
    ALTER TABLE dbo.repl_Clients ADD VD int NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'SN') IS NULL
    ALTER TABLE dbo.repl_Clients ADD SN nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'DTPasp') IS NULL
    ALTER TABLE dbo.repl_Clients ADD DTPasp datetime NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'WhoVyd') IS NULL
    ALTER TABLE dbo.repl_Clients ADD WhoVyd nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'MP_SN') IS NULL
    ALTER TABLE dbo.repl_Clients ADD MP_SN nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'MP_NDOG') IS NULL
    ALTER TABLE dbo.repl_Clients ADD MP_NDOG nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'MP_DB') IS NULL
    ALTER TABLE dbo.repl_Clients ADD MP_DB datetime NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'MP_DE') IS NULL
    ALTER TABLE dbo.repl_Clients ADD MP_DE datetime NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'MP_KindSC') IS NULL
    ALTER TABLE dbo.repl_Clients ADD MP_KindSC int NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'gl_id_type_client') IS NULL
    ALTER TABLE dbo.repl_Clients ADD gl_id_type_client int NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'gl_ID_ISTOK') IS NULL
    ALTER TABLE dbo.repl_Clients ADD gl_ID_ISTOK int NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'gl_idlgcat') IS NULL
    ALTER TABLE dbo.repl_Clients ADD gl_idlgcat int NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'isUDSBonusSystem') IS NULL
    ALTER TABLE dbo.repl_Clients ADD isUDSBonusSystem bit NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'u_inn') IS NULL
    ALTER TABLE dbo.repl_Clients ADD u_inn nvarchar(12) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'u_kpp') IS NULL
    ALTER TABLE dbo.repl_Clients ADD u_kpp nvarchar(9) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'u_bik') IS NULL
    ALTER TABLE dbo.repl_Clients ADD u_bik nvarchar(9) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'u_bank') IS NULL
    ALTER TABLE dbo.repl_Clients ADD u_bank nvarchar(250) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'u_rs') IS NULL
    ALTER TABLE dbo.repl_Clients ADD u_rs nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'u_ks') IS NULL
    ALTER TABLE dbo.repl_Clients ADD u_ks nvarchar(20) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'u_adress') IS NULL
    ALTER TABLE dbo.repl_Clients ADD u_adress nvarchar(500) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'u_ogrn') IS NULL
    ALTER TABLE dbo.repl_Clients ADD u_ogrn nvarchar(15) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'u_okpo') IS NULL
    ALTER TABLE dbo.repl_Clients ADD u_okpo nvarchar(10) NULL
GO
