-- Files stored whole by the reception (call files of the IP telephony) and the assistants' hours of a
-- period.

-- A stored file: its key made by the client, its bytes unchanged, the path it was chosen under, its kind
-- (NULL a list of numbers, 'advt' call statistics) and the time of the import, filled by the database.
IF OBJECT_ID(N'dbo.tmp_xlssvc_tables') IS NULL
    CREATE TABLE dbo.tmp_xlssvc_tables (
        idkey uniqueidentifier NOT NULL PRIMARY KEY,
        valuekey varbinary(max) NULL,
        filename nvarchar(1000) NULL,
        typekey nvarchar(50) NULL,
        dtput datetime NOT NULL DEFAULT (GETDATE())
    )
GO
-- The hours of one assistant (IDDoctor of the clinic) for one period, one row per period.
IF OBJECT_ID(N'dbo.xum_count_chasov_assov') IS NULL
    CREATE TABLE dbo.xum_count_chasov_assov (
        idr uniqueidentifier NOT NULL PRIMARY KEY DEFAULT (NEWID()),
        idglobal_clinic uniqueidentifier NOT NULL,
        IDDoctor int NOT NULL,
        dtbeg datetime NOT NULL,
        dtend datetime NOT NULL,
        count_chasov int NOT NULL
    )
GO
