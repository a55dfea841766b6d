-- Planned events: an action put on control for an animal card, expected on a date (plandt), with the
-- responsible person, the date it was put on control, a reminder date and whether it is done (isclose).
IF OBJECT_ID(N'dbo.repl_pllist_tasks') IS NULL
    CREATE TABLE dbo.repl_pllist_tasks (
        idtask uniqueidentifier NOT NULL DEFAULT newid() PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        idcard varchar(13) NOT NULL,
        Otvet nvarchar(150) NULL,
        DataCH datetime NULL,
        plandt datetime NULL,
        dtremind datetime NULL,
        ParName nvarchar(150) NULL,
        name_spis nvarchar(250) NULL,
        txtcom nvarchar(500) NULL,
        isclose bit NULL
    )
GO
