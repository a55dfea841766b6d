-- The reception's schedule frame: its doctor and speciality lists and the doctors of a search.

-- The doctors of a clinic, by name.
IF OBJECT_ID(N'dbo.prsys_rasp_listDoctorsOfClinic') IS NOT NULL
    DROP PROCEDURE dbo.prsys_rasp_listDoctorsOfClinic
GO
CREATE PROCEDURE dbo.prsys_rasp_listDoctorsOfClinic @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SELECT u.IDDoctor AS idDoctor, u.NameDoc
    FROM dbo.repl_mkuser u
    WHERE u.idglobal_clinic = @idglobal_Clinic AND ISNULL(u.isDell, 0) = 0 AND u.IDDoctor IS NOT NULL
    ORDER BY u.NameDoc, u.IDDoctor;
END
GO
-- The specialities, by name.
IF OBJECT_ID(N'dbo.prsys_ras_listSpecials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_ras_listSpecials
GO
CREATE PROCEDURE dbo.prsys_ras_listSpecials
AS
BEGIN
    SELECT s.iddoctorspecial, s.namespecial
    FROM dbo.sp_doctorspecial s
    WHERE ISNULL(s.isDell, 0) = 0
    ORDER BY s.namespecial;
END
GO
-- The items of a list literal "('A','B')" as the multi-select combo box writes it (a quote inside an
-- item doubled): one row per item with the quotes undone. The list is only split, never run.
IF OBJECT_ID(N'dbo.fn_rsp_splitNameList') IS NOT NULL
    DROP FUNCTION dbo.fn_rsp_splitNameList
GO
CREATE FUNCTION dbo.fn_rsp_splitNameList (@list nvarchar(max))
RETURNS @items TABLE (name nvarchar(400))
AS
BEGIN
    DECLARE @inner nvarchar(max) = LTRIM(RTRIM(@list));
    IF LEN(@inner) >= 4 AND LEFT(@inner, 2) = N'(''' AND RIGHT(@inner, 2) = N''')'
    BEGIN
        SET @inner = SUBSTRING(@inner, 3, LEN(@inner) - 4);
        INSERT INTO @items (name)
        SELECT REPLACE(value, N'''''', N'''')
        FROM STRING_SPLIT(REPLACE(@inner, N''',''', NCHAR(31)), NCHAR(31));
    END
    RETURN;
END
GO
-- The doctors of a search: by the names ticked (NULL: all), their specialities (NULL: all) and the
-- clinic's name (NULL: every clinic); one row per doctor and clinic, by name.
IF OBJECT_ID(N'dbo.prSysRasp_SeeListDoctors') IS NOT NULL
    DROP PROCEDURE dbo.prSysRasp_SeeListDoctors
GO
CREATE PROCEDURE dbo.prSysRasp_SeeListDoctors @NameDoc nvarchar(max), @DocSpec nvarchar(max),
                                              @NameClinic nvarchar(150)
AS
BEGIN
    SELECT u.IDDoctor, u.NameDoc, u.idglobal_clinic, f.namefilial AS ClinicName,
           CAST(NULL AS nvarchar(max)) AS txtAlgorRecByCall
    FROM dbo.repl_mkuser u
    LEFT JOIN dbo.repl_listfilials f ON f.idglobal_Clinic = u.idglobal_clinic
    LEFT JOIN dbo.sp_doctorspecial s ON s.iddoctorspecial = u.iddoctorspecial
    WHERE ISNULL(u.isDell, 0) = 0 AND u.IDDoctor IS NOT NULL
      AND (@NameClinic IS NULL OR f.namefilial = @NameClinic)
      AND (@NameDoc IS NULL OR u.NameDoc IN (SELECT name FROM dbo.fn_rsp_splitNameList(@NameDoc)))
      AND (@DocSpec IS NULL OR s.namespecial IN (SELECT name FROM dbo.fn_rsp_splitNameList(@DocSpec)))
    ORDER BY u.NameDoc, f.namefilial;
END
GO
