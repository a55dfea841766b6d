-- Cards under control: the departments of the clinic group and the open and closed controls of animals'
-- cards (who put the card on control and when, who is responsible, the reason, until when).
IF OBJECT_ID(N'dbo.xum_sp_otdel') IS NULL
    CREATE TABLE dbo.xum_sp_otdel (
        id_otdel int NOT NULL PRIMARY KEY,
        name_otdel nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_petkontrols') IS NULL
BEGIN
    CREATE TABLE dbo.xum_petkontrols (
        idkontrol uniqueidentifier NOT NULL PRIMARY KEY,
        idkarta varchar(13) NOT NULL,
        idglobal_clinic uniqueidentifier NOT NULL,
        id_otdel int NULL,
        idavtor int NULL,
        idavtor_global_clinic uniqueidentifier NULL,
        idotvet int NULL,
        idotvet_global_clinic uniqueidentifier NULL,
        DTbeg datetime NULL,
        dtend datetime NULL,
        prichina_put nvarchar(500) NULL,
        comments nvarchar(max) NULL,
        Dtrec datetime NULL
    );
    CREATE INDEX IX_xum_petkontrols_karta ON dbo.xum_petkontrols (idkarta, idglobal_clinic);
END
GO
