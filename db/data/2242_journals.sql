-- The two interface elements of the ambulatory journal's sums: a user sees "Сумма услуг" and "Выставлено
-- счетов на сумму" only where the clinic has the element and the user its right.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_elements WHERE element_code = '18236A00-84CA-4109-99B6-AB61370136DB')
    INSERT INTO dbo.cfg_elements (element_code, name_element)
    VALUES ('18236A00-84CA-4109-99B6-AB61370136DB', N'Амбулаторный журнал: сумма услуг');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_elements WHERE element_code = 'E40A1168-D175-4AE6-9D56-6800005E07A2')
    INSERT INTO dbo.cfg_elements (element_code, name_element)
    VALUES ('E40A1168-D175-4AE6-9D56-6800005E07A2', N'Амбулаторный журнал: сумма выставленных счетов');
GO
